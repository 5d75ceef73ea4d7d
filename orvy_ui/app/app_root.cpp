#include "app/app_root.h"

#include "app/system_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QWindow>

namespace orvy {

OrvyAppRoot::OrvyAppRoot(QWidget *host, OrvySystemAppearance *appearance, ShellFactory makeShell,
                         ThemeApplier applyTheme, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_appearance(appearance)
    , m_makeShell(std::move(makeShell))
    , m_applyTheme(std::move(applyTheme))
{
    auto &palette = OrvyPalette::instance();
    connect(&palette, &OrvyPalette::accentChanged, this, &OrvyAppRoot::rebuild);
    connect(&palette, &OrvyPalette::modeChanged, this, &OrvyAppRoot::rebuild);
    connect(&palette, &OrvyPalette::contrastChanged, this, &OrvyAppRoot::rebuild);
    if (m_appearance) {
        connect(m_appearance, &OrvySystemAppearance::changed, this, [this] {
            // Only the "system" mode follows the desktop.
            if (OrvyPalette::mode() == OrvyThemeMode::System)
                rebuild();
        });
    }
    if (!m_host->layout()) {
        auto *layout = new QVBoxLayout(m_host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
}

bool OrvyAppRoot::wantsDark() const
{
    switch (OrvyPalette::mode()) {
    case OrvyThemeMode::Dark:
        return true;
    case OrvyThemeMode::Light:
        return false;
    case OrvyThemeMode::System:
        return m_appearance ? m_appearance->isDark() : true;
    }
    return true;
}

void OrvyAppRoot::start()
{
    m_started = true;
    m_builtDark = wantsDark();
    OrvyColors::setDark(m_builtDark);
    if (m_applyTheme)
        m_applyTheme(m_builtDark);
    replaceShell();
}

void OrvyAppRoot::onLanguageChanged()
{
    rebuild();
}

void OrvyAppRoot::rebuild()
{
    if (!m_started)
        return; // start() builds with whatever is in force by then
    const bool dark = wantsDark();
    // The tokens must follow the new brightness before any page draws again.
    OrvyColors::setDark(dark);
    const bool flipped = dark != m_builtDark || !m_shell;
    QPixmap before;
    if (flipped && m_shell && isOnScreen())
        before = m_host->grab();
    if (m_applyTheme)
        m_applyTheme(dark);
    m_builtDark = dark;
    if (flipped) {
        replaceShell();
        if (!before.isNull())
            crossFadeFrom(before);
        return;
    }
    // Same brightness: keep every page's state, only redraw. The shell and the
    // pages pick up a new language from this event, the accent from the tokens.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_shell, &change);
    m_shell->update();
    for (QWidget *child : m_shell->findChildren<QWidget *>())
        child->update();
}

bool OrvyAppRoot::isOnScreen() const
{
    // The settings that flip the brightness at start-up usually arrive before
    // the window's first frame: nobody has seen the old shell, so there is
    // nothing to fade from, and grabbing it would draw it once more for nothing.
    const QWindow *window = m_host->window()->windowHandle();
    return m_host->isVisible() && window && window->isExposed();
}

void OrvyAppRoot::replaceShell()
{
    if (m_shell) {
        // Deferred: the change may have come from a click inside the old shell,
        // whose handler is still on the stack.
        m_host->layout()->removeWidget(m_shell);
        m_shell->hide();
        m_shell->deleteLater();
    }
    m_shell = m_makeShell ? m_makeShell(m_host) : nullptr;
    if (m_shell) {
        m_host->layout()->addWidget(m_shell);
        m_shell->show();
    }
}

void OrvyAppRoot::crossFadeFrom(const QPixmap &before)
{
    // The old picture lies over the new shell and fades out.
    auto *overlay = new QLabel(m_host);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setPixmap(before);
    overlay->setGeometry(m_host->rect());
    auto *effect = new QGraphicsOpacityEffect(overlay);
    overlay->setGraphicsEffect(effect);
    overlay->show();
    overlay->raise();
    auto *fade = new QPropertyAnimation(effect, "opacity", overlay);
    fade->setDuration(kCrossFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}

} // namespace orvy
