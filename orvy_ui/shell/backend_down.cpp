/*
 * Builds the failure panel as a centred card and fills it from the controller and the translated
 * strings. The constructor creates the labels and buttons with empty texts, and refresh() then
 * sets each text in one place, so a new language or a new failure needs only another refresh().
 * Retry hands over to the controller's bootstrap(). The panel does not decide when it is on show:
 * ShellPage does, and refreshes it first.
 */
#include "shell/backend_down.h"

#include "accessibility/accessible_factory.h"
#include "accessibility/announce.h"
#include "accessibility/disclosure_accessible.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_card.h"
#include "widgets/components/orvy_hint.h"
#include "widgets/orvy_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvy {

ShellBackendDown::ShellBackendDown(ShellController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // An error panel: read out as soon as it appears, named by its title.
    orvy::setAccessibleRole(this, QAccessible::AlertMessage);
    orvy::announceWhenShown(this);
    auto *content = new QVBoxLayout;
    content->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(new OrvyIconLabel(QStringLiteral("error"), 20, &OrvyColors::danger, this), 0,
                       Qt::AlignVCenter);
    heading->addSpacing(8);
    m_title
        = new OrvyText(QString(), OrvyTextLook { 16, QFont::DemiBold, 0, 1.3, &OrvyColors::ink },
                       OrvyText::Mode::Wrap, this);
    heading->addWidget(m_title, 1, Qt::AlignVCenter);
    content->addLayout(heading);
    content->addSpacing(12);
    m_help = new OrvyText(QString(), OrvyTextLook { 13, QFont::Normal, 0, 1.6, &OrvyColors::muted },
                          OrvyText::Mode::Wrap, this);
    content->addWidget(m_help);
    content->addSpacing(16);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_retry = orvyButton(OrvyButtonRole::Filled, QString(), QString(), this);
    // Nothing here waits for the outcome; the panel changes when ShellPage redraws on the
    // controller's changed signal.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_controller->bootstrap(); });
    actions->addWidget(m_retry);
    m_detailsToggle
        = orvyButton(OrvyButtonRole::Text, QString(), QStringLiteral("expand_more"), this);
    // Only a checkable button emits toggled, which the handler below relies on to open and fold
    // the details.
    m_detailsToggle->setCheckable(true);
    setAccessibleDisclosure(m_detailsToggle);
    actions->addWidget(m_detailsToggle);
    actions->addStretch(1);
    content->addLayout(actions);

    // The technical detail, for whoever looks after the computer.
    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 12, 0, 0);
    details->setSpacing(4);
    m_error = new OrvyHint(QString(), m_details);
    details->addWidget(m_error);
    m_address = new OrvyHint(QString(), m_details);
    details->addWidget(m_address);
    m_setupHelp = new OrvyHint(QString(), m_details);
    details->addWidget(m_setupHelp);
    // Matches the unchecked toggle and its expand_more icon. toggled comes only on a change, so
    // the starting states have to agree by hand.
    m_details->hide();
    content->addWidget(m_details);
    connect(m_detailsToggle, &QPushButton::toggled, this, [this](bool open) {
        m_details->setVisible(open);
        m_detailsToggle->setIcon(
            OrvyIcon::icon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                           &OrvyColors::muted));
    });

    OrvyCard::Options options;
    options.padding = QMargins(24, 24, 24, 24);
    options.clip = false;
    auto *card = new OrvyCard(content, options, this);
    // With 1000 pixels across, the margins leave 952; the card stops at 520 and the two spacers
    // get 216 each.
    card->setMaximumWidth(520);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    // Centred in the content area: as wide as there is room for, up to 520;
    // the spacers only take what the card cannot.
    auto *across = new QHBoxLayout;
    across->addStretch(1);
    across->addWidget(card, 100);
    across->addStretch(1);
    auto *down = new QVBoxLayout(this);
    down->setContentsMargins(24, 24, 24, 24);
    down->addStretch(1);
    down->addLayout(across);
    down->addStretch(1);

    // Has to come last, since it writes to labels and buttons created throughout the constructor.
    refresh();
}

QString ShellBackendDown::errorText() const
{
    // Without a recorded failure the line is simply empty.
    return m_controller->backendError().value_or(QString());
}

// Gives "<label>: <base URL> · <token state>". The last part says only whether a session token is
// held; the token itself is not put in the text.
QString ShellBackendDown::addressText() const
{
    const QString token = OrvyApi::hasSessionToken() ? T(QStringLiteral("down.tokenReady"))
                                                     : T(QStringLiteral("down.tokenMissing"));
    return T(QStringLiteral("set.backend")) + QStringLiteral(": ") + m_controller->api().baseUrl()
        + QStringLiteral(" · ") + token;
}

QString ShellBackendDown::helpText() const
{
    return T(QStringLiteral("down.help"));
}

// Leaves the toggle's checked state alone, so details the user has opened stay open when the texts
// are set again.
void ShellBackendDown::refresh()
{
    m_title->setText(T(QStringLiteral("down.title")));
    // Read back from the title label, so the title must be set first or readers would hear the
    // previous one.
    setAccessibleName(m_title->text());
    setAccessibleDescription(helpText());
    m_help->setText(helpText());
    m_error->setText(errorText());
    m_address->setText(addressText());
    m_setupHelp->setText(T(QStringLiteral("common.backendDownHelp")));
    m_retry->setText(T(QStringLiteral("common.retry")));
    m_detailsToggle->setText(T(QStringLiteral("down.details")));
}

} // namespace orvy
