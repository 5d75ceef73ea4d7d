#pragma once

#include <QObject>

#include <optional>

class QDBusVariant;

namespace orvy {

// Whether the desktop asks for a dark or a light appearance, for theme mode
// "system". Qt 6.4 cannot report it, so the freedesktop settings portal is
// read over D-Bus (and followed while the program runs); without a portal, or
// when the user has no preference, the lightness of the platform's window
// colour at start-up decides.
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

Q_SIGNALS:
    void changed(bool dark);

public Q_SLOTS:
    // The portal's change signal; public so a test can play the desktop.
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setColorScheme(const QVariant &value);

    bool m_paletteDark;
    bool m_dark;
};

} // namespace orvy
