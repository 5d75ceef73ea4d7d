#pragma once

namespace orvy {

// Watches the application object connect to the window system. When no display
// can be reached (none set, or an X server that does not answer), Qt ends the
// process with abort() and several lines about platform plug-ins, which tell a
// user at a terminal nothing useful. While a watch is alive such an end becomes
// one line saying that a display is needed and how to get one, and exit code 1.
// Qt's other messages of that moment are held back and passed on, in order,
// once the window system has started. Platforms that need no display (such as
// QT_QPA_PLATFORM=offscreen) start as before.
class DisplayStartWatch
{
public:
    DisplayStartWatch();
    ~DisplayStartWatch();
    DisplayStartWatch(const DisplayStartWatch &) = delete;
    DisplayStartWatch &operator=(const DisplayStartWatch &) = delete;

    // The window system has started: Qt's messages go their usual way again.
    void started();

private:
    bool m_watching = true;
};

} // namespace orvy
