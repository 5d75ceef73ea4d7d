/*
 * Shows who is signed in, and for a signed-in user the progress through the sign-in cycle. The
 * constructor builds the widgets for both cases, and setUser() switches between them by hiding the
 * logout button and the cycle row or filling them from the record. The two buttons just emit
 * signals; what they show changes with the next setUser().
 */
#include "pages/user/user_header_card.h"
#include "pages/common/card_frame.h"

#include "accessibility/text_accessible.h"
#include "core/i18n.h"
#include "core/pages/user_texts.h"
#include "core/palette.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_text.h"
#include "widgets/orvy_buttons.h"
#include "widgets/orvy_progress.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvy {

namespace {

// QProgressBar counts in whole numbers, so the cycle's fraction is scaled to this many steps, fine
// enough for the bar to look continuous.
constexpr int kBarSteps = 1000;

// The round avatar: a person symbol in the accent on the soft accent.
class Avatar : public QWidget
{
public:
    static constexpr int kSize = 52;

    explicit Avatar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(kSize, kSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvyColors::accentSoft());
        // With no pen the circle can fill the whole square; an outline would need an inset to
        // avoid being cut off.
        painter.drawEllipse(QRectF(rect()));
        OrvyIcon::paint(painter, QRectF(rect()), QStringLiteral("person"), OrvyColors::accent(),
                        28);
    }
};

} // namespace

UserHeaderCard::UserHeaderCard(QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QVBoxLayout;
    content->setSpacing(0);

    auto *first = new QHBoxLayout;
    first->setSpacing(14);
    first->addWidget(new Avatar(this), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_name
        = new OrvyText(QString(), OrvyTextLook { 18, QFont::DemiBold, 0, 1.35, &OrvyColors::ink },
                       OrvyText::Mode::Elide, this);
    setAccessibleHeading(m_name, 1);
    // The heading is handed the focus when the auth card it was in goes away
    // (see UserPage; setFocus() needs no focus policy), but it is no control:
    // neither Tab nor a click stops on it, and readers do not call it
    // focusable.
    m_name->setFocusPolicy(Qt::NoFocus);
    names->addWidget(m_name);
    m_detail
        = new OrvyText(QString(), OrvyTextLook { 13, QFont::Normal, 0, 1.5, &OrvyColors::muted });
    names->addWidget(m_detail);
    // The stretch gives the names the spare width and so pushes the logout button to the far edge.
    first->addLayout(names, 1);
    m_logout = orvyButton(OrvyButtonRole::Outlined, T(QStringLiteral("user.logout")),
                          QStringLiteral("logout"), this);
    first->addWidget(m_logout, 0, Qt::AlignVCenter);
    content->addLayout(first);

    // A widget of its own rather than a bare layout, so that one setVisible() call hides the text,
    // the bar, the reward and the sign-in button together.
    m_cycleRow = new QWidget(this);
    auto *second = new QHBoxLayout(m_cycleRow);
    // The gap above the row is its own top margin, while the card's column has no spacing. It
    // therefore vanishes with the row when nobody is signed in.
    second->setContentsMargins(0, 18, 0, 0);
    second->setSpacing(20);
    auto *cycle = new QVBoxLayout;
    cycle->setSpacing(8);
    m_cycle
        = new OrvyText(QString(), OrvyTextLook { 13, QFont::DemiBold, 0, 1.4, &OrvyColors::ink },
                       OrvyText::Mode::SingleLine, m_cycleRow);
    cycle->addWidget(m_cycle);
    m_bar = new QProgressBar(m_cycleRow);
    m_bar->setRange(0, kBarSteps);
    // The bar's own percentage is left out; the text above it states the day, and setUser() gives
    // the bar that text as its accessible name.
    m_bar->setTextVisible(false);
    orvySetProgressHeight(m_bar, 6);
    cycle->addWidget(m_bar);
    m_reward
        = new OrvyText(QString(), OrvyTextLook { 12, QFont::Normal, 0, 1.5, &OrvyColors::faint });
    cycle->addWidget(m_reward);
    second->addLayout(cycle, 1);
    m_signin = orvyButton(OrvyButtonRole::Filled, QString(), QStringLiteral("event_available"),
                          m_cycleRow);
    second->addWidget(m_signin, 0, Qt::AlignVCenter);
    content->addWidget(m_cycleRow);

    frameInCard(this, content, CardPadding::kSection);

    connect(m_logout, &QPushButton::clicked, this, &UserHeaderCard::logoutClicked);
    connect(m_signin, &QPushButton::clicked, this, &UserHeaderCard::signinClicked);
    // Starts as signed out, which also hides the cycle row before it has any text.
    setUser(std::nullopt);
}

// No user means signed out. The early return then leaves the last user's cycle, reward and button
// as they were; they are out of sight in the hidden row, and the next record overwrites each of
// them.
void UserHeaderCard::setUser(const std::optional<UserRecord> &user)
{
    m_logout->setVisible(user.has_value());
    m_cycleRow->setVisible(user.has_value());
    if (!user) {
        m_name->setText(T(QStringLiteral("user.notLoggedIn")));
        m_detail->setText(T(QStringLiteral("user.loginHint")));
        return;
    }
    m_name->setText(user->username);
    // With 120 points and 5 days in a row this gives the points label, 120, a dot, the days label
    // and 5, on one line.
    m_detail->setText(T(QStringLiteral("user.points")) + QLatin1Char(' ')
                      + QString::number(user->points) + QStringLiteral(" · ")
                      + T(QStringLiteral("user.days")) + QLatin1Char(' ')
                      + QString::number(user->consecutiveDays));

    const QString cycle = T(QStringLiteral("user.cycleDay"), { user->cycleDay, user->cycleDays });
    m_cycle->setText(cycle);
    // Rounded to the nearest step rather than cut off: a fraction of 3/7 is 428.57 steps and sets
    // the bar to 429.
    m_bar->setValue(int(std::lround(cycleFraction(user->cycleDay, user->cycleDays) * kBarSteps)));
    m_bar->setAccessibleName(cycle);
    // `todaySigned` decides three things that must agree: this line, the button's label and
    // whether the button can be pressed.
    m_reward->setText(user->todaySigned
                          ? T(QStringLiteral("user.signedToday"))
                          : TCount(QStringLiteral("user.nextReward"), user->nextReward));
    m_signin->setText(T(user->todaySigned ? QStringLiteral("user.signedTodayShort")
                                          : QStringLiteral("user.signin")));
    // Set on every call with a user, in both directions, so the button comes back when a later
    // record is not yet signed.
    m_signin->setEnabled(!user->todaySigned);
}

} // namespace orvy
