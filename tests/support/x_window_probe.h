#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace orvy {

// Another program's windows on an X display, seen and driven as a user's
// desk would: a top-level window found by its title, where it lies, and keys
// sent to it (as key events the X server delivers, flagged as sent by a
// client, which toolkits take like typed ones).
class XWindowProbe
{
public:
    XWindowProbe() = default;
    ~XWindowProbe();
    XWindowProbe(const XWindowProbe &) = delete;
    XWindowProbe &operator=(const XWindowProbe &) = delete;

    // Connects to the display (":<n>"); false when it cannot.
    bool open(const QString &display);
    // The viewable top-level window with this title, if there is one now.
    std::optional<uint32_t> windowTitled(const QString &title) const;
    // The window's frame on the root, in the display's pixels.
    QRect geometry(uint32_t window) const;
    // Presses and releases the key of `keysym` (an X keysym, 0xff56 Page
    // Down) in the window; false when the display has no such key.
    bool pressKey(uint32_t window, uint32_t keysym) const;

private:
    QString titleOf(uint32_t window) const;
    std::optional<uint8_t> keycodeOf(uint32_t keysym) const;

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
};

} // namespace orvy
