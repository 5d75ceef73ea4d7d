/*
 * Builds the card once and afterwards changes just its texts and the button's enabled state. A
 * click leaves as rollClicked() and alters nothing here; the ring, the verdict and the button
 * follow when the owner calls setFortune() with the new state. The constructor makes that call
 * too, with no fortune, to fill the texts it creates empty.
 */
#include "pages/user/fortune_card.h"
#include "pages/common/card_frame.h"

#include "core/i18n.h"
#include "core/palette.h"
#include "widgets/components/orvy_section_title.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

namespace {

// The circle on the soft accent, ringed in the accent 2 wide.
class Ring : public QWidget
{
public:
    explicit Ring(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(FortuneCard::kRingSize, FortuneCard::kRingSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(OrvyColors::accent(), 2));
        painter.setBrush(OrvyColors::accentSoft());
        // Half of the 2 wide pen falls outside the path, hence the inset of 1: in a 96 wide ring
        // the path runs from 1 to 95 and the stroke reaches the edges without being cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

FortuneCard::FortuneCard(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QVBoxLayout;
    content->setSpacing(16);
    auto *title = new OrvySectionTitle(T(QStringLiteral("user.fortune")),
                                       T(QStringLiteral("user.fortuneDesc")), nullptr, this);
    // The description reads in `muted` here, a shade stronger than a subtitle.
    title->subtitleText()->setColour(&OrvyColors::muted);
    content->addWidget(title);

    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *ring = new Ring(this);
    auto *ringLayout = new QVBoxLayout(ring);
    ringLayout->setContentsMargins(4, 4, 4, 4);
    m_value = new OrvyText(QString(), OrvyTextLook { 30, QFont::Bold, 0, 1.2, &OrvyColors::ink },
                           OrvyText::Mode::SingleLine, ring);
    m_value->setAlignment(Qt::AlignCenter);
    ringLayout->addWidget(m_value, 0, Qt::AlignCenter);
    row->addWidget(ring, 0, Qt::AlignVCenter);

    auto *side = new QVBoxLayout;
    side->setSpacing(12);
    // Made without a parent; Qt gives it one when the layout that holds it is installed on a
    // widget.
    m_verdict
        = new OrvyText(QString(), OrvyTextLook { 15, QFont::DemiBold, 0, 1.5, &OrvyColors::ink });
    side->addWidget(m_verdict);
    m_roll = orvyButton(OrvyButtonRole::Filled, QString(), QStringLiteral("casino"), this);
    side->addWidget(m_roll, 0, Qt::AlignLeft);
    row->addLayout(side, 1);
    // addLayout() takes no alignment, so the nested column is centred against the ring in a
    // separate call.
    row->setAlignment(side, Qt::AlignVCenter);
    content->addLayout(row);

    frameInCard(this, content, CardPadding::kSection);

    connect(m_roll, &QPushButton::clicked, this, &FortuneCard::rollClicked);
    setFortune(std::nullopt, false);
}

// The two arguments are independent. With a fortune of 42 and `rolling` set, the ring shows "…"
// while the old verdict and the "again" label stay; once `rolling` is false the ring shows the
// value it is given.
void FortuneCard::setFortune(const std::optional<FortuneResult> &fortune, bool rolling)
{
    if (rolling)
        m_value->setText(QStringLiteral("…"));
    else
        m_value->setText(fortune ? QString::number(fortune->value) : QStringLiteral("?"));
    m_verdict->setText(fortune ? fortune->text : T(QStringLiteral("user.fortuneIdle")));
    m_roll->setText(
        T(fortune ? QStringLiteral("user.fortuneAgain") : QStringLiteral("user.fortuneRoll")));
    // A disabled button emits no clicks, so a second roll cannot be asked for from here while one
    // is running.
    m_roll->setEnabled(!rolling);
}

} // namespace orvy
