#pragma once

#include <QProcess>
#include <QString>

namespace orvy {

// A virtual X display of its own for the measured programs, so the figures
// do not depend on a desktop and the run disturbs nobody's screen.
class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // Starts the server on a display number it picks itself; false with
    // error() set when it cannot.
    bool start();
    // ":<number>", the value for DISPLAY.
    QString name() const { return m_name; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_name;
    QString m_error;
};

} // namespace orvy
