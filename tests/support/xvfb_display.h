#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

namespace orvy {

// A virtual X display of its own, for programs measured or tested on a real X
// server: the figures and the checks do not depend on a desktop, and the run
// disturbs nobody's screen.
class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // Starts the server with one screen of `size` (24-bit colour) on a display
    // number it picks itself; false with error() set when it cannot.
    bool start(const QSize &size = QSize(1920, 1080));
    // False when no Xvfb program is installed, so a test can say so and skip.
    static bool installed();
    // ":<number>", the value for DISPLAY.
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_name;
    QString m_error;
};

} // namespace orvy
