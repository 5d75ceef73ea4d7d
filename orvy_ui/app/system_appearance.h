#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

class QDBusVariant;

namespace orvy {

// Whether the desktop asks for a dark or a light appearance, for theme mode
// "system". Qt 6.4 cannot report it, so the freedesktop settings portal is
// read over D-Bus (and followed while the program runs); without a portal, or
// when the user has no preference, the lightness of the platform's window
// colour at start-up decides. The portal is asked without waiting: the window
// comes up with the palette's verdict and follows the answer when it comes.
class OrvySystemAppearance : public QObject
{
    Q_OBJECT
public:
    // `paletteSaysDark` is the answer when the portal gives none; pass the
    // platform palette's verdict, read before the program sets its own palette.
    explicit OrvySystemAppearance(bool paletteSaysDark, bool usePortal = true,
                                  QObject *parent = nullptr);

    bool isDark() const { return m_dark; }

    // The portal's "color-scheme" value: 1 prefers dark, 2 prefers light,
    // anything else states no preference.
    static std::optional<bool> darkFromColorScheme(uint value);
    // Dark when the window colour's lightness is below the middle.
    static bool darkFromPalette();
    // Whether a session bus is there to ask: its address is in the
    // environment, or the per-user bus socket exists. Without either, libdbus
    // would start a bus of its own, which the appearance is not worth.
    static bool sessionBusExists();

Q_SIGNALS:
    void changed(bool dark);

public Q_SLOTS:
    // The portal's change signal; public so a test can play the desktop.
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    // Asks the portal once; a change signal heard before the answer is newer
    // than the answer, which is then dropped.
    QCoro::Task<> readColorScheme(QDBusConnection bus);
    void setColorScheme(const QVariant &value);

    bool m_paletteDark;
    bool m_dark;
    bool m_heardChange = false;
};

} // namespace orvy
