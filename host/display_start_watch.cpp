/*
 * Stands in as Qt's message handler from the watch's construction until `started()`. A fatal
 * message about the platform plugin ends the process with one line, other fatal ones go straight
 * on, and the rest are stored. `started()` puts the earlier handler back and replays the store.
 * The handler is a plain function, so its state is shared by the whole process and fits one watch
 * at a time.
 */
#include "display_start_watch.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvy {

namespace {

// Holds its own copies, because the pointers in Qt's message context need not outlive the handler
// call.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

// What is known about the display the program looked for, for the one line.
QByteArray whatWasMissing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return "the Qt platform '" + platform + "' (QT_QPA_PLATFORM) did not start";
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (x11.isEmpty() && wayland.isEmpty())
        return "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
    // X11 is named first: with DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0 both set, the line
    // mentions only :0.
    if (!x11.isEmpty())
        return "the display " + x11 + " (DISPLAY) cannot be reached";
    return "the display " + wayland + " (WAYLAND_DISPLAY) cannot be reached";
}

// Qt's words for a window system that could not start, in every version since 5.
bool isPlatformFailure(const QString &text)
{
    return text.contains(QLatin1String("Qt platform plugin"));
}

void watchHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg && isPlatformFailure(text)) {
        std::fprintf(stderr,
                     "ORVY_UI: needs a display to open its window, but %s; start it in a "
                     "desktop session, or under xvfb-run for a virtual one (xvfb-run ORVY_UI)\n",
                     whatWasMissing().constData());
        // Leaves without running exit handlers or static destructors; returning from here would
        // let Qt abort.
        std::_Exit(1);
    }
    if (type == QtFatalMsg) {
        // Any other fatal message is Qt's own business; Qt ends the process after it.
        if (previousHandler)
            previousHandler(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    heldMessages.append(
        { type, context.file, context.line, context.function, context.category, text });
}

} // namespace

DisplayStartWatch::DisplayStartWatch()
{
    previousHandler = qInstallMessageHandler(watchHandler);
}

DisplayStartWatch::~DisplayStartWatch()
{
    started();
}

void DisplayStartWatch::started()
{
    // Makes a second call do nothing: the destructor calls this again after an explicit
    // `started()`.
    if (!m_watching)
        return;
    m_watching = false;
    // Restored before the replay; otherwise `watchHandler` would catch each message again and
    // append to the list being walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &held : std::as_const(heldMessages)) {
        const QMessageLogContext context(held.file.constData(), held.line,
                                         held.function.constData(), held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages.clear();
}

} // namespace orvy
