/*
 * Lays out two option fields, a pick button and a box for the result, and turns clicks and edits
 * into signals. The choice itself is made elsewhere: the owner hears pickClicked() and the edits,
 * and passes the options and the result back through setView(). Until the first such call the
 * fields are empty and the box is hidden.
 */
#include "pages/user/pick_card.h"
#include "pages/common/card_frame.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "pages/common/labelled_field.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The rounded soft-accent box around the result.
class ResultBox : public QWidget
{
public:
    explicit ResultBox(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvyColors::accentSoft());
        // There is no outline, so the box can fill its whole rectangle without an inset.
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

PickCard::PickCard(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QVBoxLayout;
    content->setSpacing(16);
    auto *title = new OrvySectionTitle(T(QStringLiteral("user.pick")),
                                       T(QStringLiteral("user.pickDesc")), nullptr, this);
    title->subtitleText()->setColour(&OrvyColors::muted);
    content->addWidget(title);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    m_optionA = new LabelledField(T(QStringLiteral("user.option1")), this);
    m_optionB = new LabelledField(T(QStringLiteral("user.option2")), this);
    // Equal stretch factors share the row's width evenly between the two fields.
    fields->addWidget(m_optionA, 1);
    fields->addWidget(m_optionB, 1);
    content->addLayout(fields);

    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    m_pick = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("user.pickRandom")),
                        QStringLiteral("shuffle"), this);
    row->addWidget(m_pick, 0, Qt::AlignVCenter);
    m_resultBox = new ResultBox(this);
    auto *boxLayout = new QHBoxLayout(m_resultBox);
    // The margins are the padding between the painted edge of the box and its text.
    boxLayout->setContentsMargins(14, 8, 14, 8);
    m_result
        = new OrvyText(QString(), OrvyTextLook { 16, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::Elide, m_resultBox);
    boxLayout->addWidget(m_result);
    row->addWidget(m_resultBox, 0, Qt::AlignVCenter);
    // A hidden widget takes no room in a Qt layout, so the button stands alone in the row until
    // there is a result.
    m_resultBox->hide();
    // Takes up the spare width, which keeps the button and the box together at the start of the
    // row.
    row->addStretch(1);
    content->addLayout(row);

    frameInCard(this, content, CardPadding::kSection);

    connect(m_pick, &QPushButton::clicked, this, &PickCard::pickClicked);
    // Enter in the second option picks, as the button beside it would.
    connect(m_optionB->edit(), &QLineEdit::returnPressed, this, &PickCard::pickClicked);
    // QLineEdit emits textChanged for text set from code as well as for typing, but not when the
    // text stays the same. Writing an edit back unchanged through setView() therefore starts no
    // loop of signals.
    connect(m_optionA->edit(), &QLineEdit::textChanged, this, &PickCard::optionAEdited);
    connect(m_optionB->edit(), &QLineEdit::textChanged, this, &PickCard::optionBEdited);
}

void PickCard::setView(const QString &optionA, const QString &optionB,
                       const std::optional<QString> &result)
{
    m_optionA->setText(optionA);
    m_optionB->setText(optionB);
    // Visibility depends on there being a result, not on its text, so an empty string still shows
    // the box. With none, the old text stays in the hidden box until the next result replaces it.
    m_resultBox->setVisible(result.has_value());
    if (result)
        m_result->setText(T(QStringLiteral("user.pickResult")) + QLatin1Char(' ') + *result);
}

} // namespace orvy
