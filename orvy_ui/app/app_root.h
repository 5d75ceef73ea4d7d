#pragma once

#include "core/palette.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvy {

class OrvySystemAppearance;

// The rebuild cascade of the interface. It watches the three values that decide
// the look (language, accent, theme mode) and the desktop's appearance, applies
// fresh themes on every change and sets OrvyColors' brightness before anything
// is drawn. When the brightness flips, the shell is thrown away and built anew
// (an empty page cache and start-up again); a change of accent or language
// keeps it and only makes it redraw.
class OrvyAppRoot : public QObject
{
    Q_OBJECT
public:
    using ShellFactory = std::function<QWidget *(QWidget *parent)>;
    using ThemeApplier = std::function<void(bool dark)>;

    OrvyAppRoot(QWidget *host, OrvySystemAppearance *appearance, ShellFactory makeShell,
                ThemeApplier applyTheme, QObject *parent = nullptr);

    // First build: themes, brightness, then the shell.
    void start();

    QWidget *shell() const { return m_shell; }
    // The brightness the current mode and desktop ask for.
    bool wantsDark() const;

    static constexpr int kCrossFadeMs = 200;

public Q_SLOTS:
    void onLanguageChanged();
    void rebuild();

private:
    bool isOnScreen() const;
    void replaceShell();
    void crossFadeFrom(const QPixmap &before);

    QWidget *m_host;
    OrvySystemAppearance *m_appearance;
    ShellFactory m_makeShell;
    ThemeApplier m_applyTheme;
    QPointer<QWidget> m_shell;
    bool m_builtDark = true;
    bool m_started = false;
};

} // namespace orvy
