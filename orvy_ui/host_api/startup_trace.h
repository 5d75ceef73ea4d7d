#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

namespace orvy {

// Time stamps at the moments a user sees the program come up, for the start-up
// benchmark and for profiling. Off unless ORVY_STARTUP_TRACE is set when the
// process starts; then each milestone is written once to standard error as
//   orvy-startup <milestone> <steady clock, ns>
// (the clock every process of the machine shares, so the benchmark subtracts
// the moment it started the program). ORVY_STARTUP_TRACE=<milestone> also ends
// the program through its event loop once that milestone has been written.
//
// Off, a mark costs one test of a flag that was set while the library loaded.
class StartupTrace
{
public:
    static constexpr const char *kFirstPaint = "first-paint"; // the window's first frame
    // Where the time before the shell goes (for profiling; the benchmark
    // prints only the three a user sees).
    static constexpr const char *kLibraryLoaded = "library-loaded"; // the interface library is in
    static constexpr const char *kAppBuilt = "app-built"; // theme and shell made, not yet drawn
    static constexpr const char *kSettings = "settings"; // the backend's settings have arrived
    static constexpr const char *kShell = "shell"; // the shell drawn with the backend's settings
    static constexpr const char *kHome = "home"; // the home page drawn with its content
    static constexpr const char *kPagesVisited = "pages-visited"; // the page tour has ended

    static bool enabled() { return s_enabled; }
    static void mark(const char *milestone)
    {
        if (s_enabled)
            record(milestone);
    }
    // Marks `milestone` when `widget`, or a widget inside it, is first painted.
    static void markAtFirstPaint(QObject *widget, const char *milestone);
    // Runs `action` (in `context`'s thread, through the event loop) once
    // `milestone` has been marked; never when the trace is off.
    static void whenMarked(const char *milestone, QObject *context, std::function<void()> action);
    // How many rounds of every page the tour makes (ORVY_STARTUP_TOUR), 0 for none.
    static int tourRounds();

private:
    static void record(const char *milestone);

    static const bool s_enabled;
};

} // namespace orvy
