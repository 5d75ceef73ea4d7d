/*
 * Builds the centred column of symbol, heading, hint and button once, in the constructor, and
 * frames it as a card. The button's click is passed on as actionClicked, so where it leads is up
 * to whoever connects to that signal.
 */
#include "pages/home/empty_state.h"
#include "pages/common/card_frame.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

// A rounded `accentSoft` square with the explore symbol in `accent`.
class ExploreTile : public QWidget
{
public:
    explicit ExploreTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvyColors::accentSoft());
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        OrvyIcon::paint(painter, QRectF(rect()), QStringLiteral("explore"), OrvyColors::accent(),
                        28);
    }
};

} // namespace

EmptyState::EmptyState(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout;
    // The gaps differ from row to row, so the layout adds none and each is an explicit addSpacing.
    column->setSpacing(0);
    // The column is on no widget yet. Widgets added to it get their parent when the column is
    // installed on one.
    column->addWidget(new ExploreTile(nullptr), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *heading = new OrvyText(T(QStringLiteral("home.empty")),
                                 OrvyTextLook { 17, QFont::DemiBold, 0, 1.4, &OrvyColors::ink });
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(8);
    auto *hint = new OrvyText(T(QStringLiteral("home.emptyHint")),
                              OrvyTextLook { 13, QFont::Normal, 0, 1.6, &OrvyColors::muted });
    // This centres the lines inside the label. The layout alignment below centres the label
    // itself, which matters once the maximum width makes it narrower than the card.
    hint->setAlignment(Qt::AlignHCenter);
    hint->setMaximumWidth(420);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_action = orvyButton(OrvyButtonRole::Filled, T(QStringLiteral("home.emptyAction")));
    column->addWidget(m_action, 0, Qt::AlignHCenter);

    frameInCard(this, column, CardPadding::kEmptyState);
    connect(m_action, &QPushButton::clicked, this, &EmptyState::actionClicked);
}

} // namespace orvy
