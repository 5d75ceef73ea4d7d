// orvy-gallery: every shared component and control in one window.
//   orvy-gallery [--dark|--light] [--accent #RRGGBB] [--width N] [--dialog] [--screenshot file.png]
#include "gallery_page.h"

#include "accessibility/install_accessibility.h"
#include "core/palette.h"
#include "theme/apply_theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>

namespace orvy {

namespace {

// Returns the exit status as well as printing, so main can end with `return fail(...)`. Bad option
// values and a failed save both give 2, and the message goes to stderr, leaving stdout for the
// saved file's name.
int fail(const QString &message)
{
    std::fprintf(stderr, "orvy-gallery: %s\n", qPrintable(message));
    return 2;
}

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvy-gallery"));
    orvy::installAccessibility();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows every shared component and control of the interface."));
    parser.addHelpOption();
    const QCommandLineOption dark(QStringLiteral("dark"),
                                  QStringLiteral("Dark theme (the default)."));
    const QCommandLineOption light(QStringLiteral("light"), QStringLiteral("Light theme."));
    const QCommandLineOption accent(QStringLiteral("accent"),
                                    QStringLiteral("Accent colour, #RRGGBB."),
                                    QStringLiteral("colour"));
    const QCommandLineOption width(QStringLiteral("width"),
                                   QStringLiteral("Page width in pixels (default 1180)."),
                                   QStringLiteral("pixels"), QStringLiteral("1180"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render the page to a PNG file and exit."),
                                        QStringLiteral("file"));
    const QCommandLineOption dialog(QStringLiteral("dialog"),
                                    QStringLiteral("Open the confirmation dialog."));
    parser.addOptions({ dark, light, accent, width, screenshot, dialog });
    // Ends the program itself for --help or an unknown option, so the checks below only see
    // options that parsed.
    parser.process(app);

    if (parser.isSet(dark) && parser.isSet(light))
        return fail(QStringLiteral("--dark and --light exclude each other"));
    if (parser.isSet(accent)) {
        // The result is tested before it is dereferenced. The accent is set before the theme is
        // applied and before a page is built, so both start with it.
        const auto colour = OrvyPalette::parseHex(parser.value(accent));
        if (!colour)
            return fail(QStringLiteral("--accent wants a colour such as #8FB6FF, not \"%1\"")
                            .arg(parser.value(accent)));
        OrvyPalette::setAccent(*colour);
    }
    bool widthOk = false;
    // Text that is no number leaves widthOk false. The default "1180" takes the same path; 480 and
    // 4000 pass, 479 and 4001 are refused.
    const int pageWidth = parser.value(width).toInt(&widthOk);
    if (!widthOk || pageWidth < 480 || pageWidth > 4000)
        return fail(QStringLiteral("--width wants a number from 480 to 4000"));

    // Only --light decides; --dark matters just for the conflict check above.
    const bool isDark = !parser.isSet(light);
    applyOrvyTheme(app, isDark ? OrvyBrightness::Dark : OrvyBrightness::Light);

    if (parser.isSet(screenshot)) {
        // The page itself, at its full height, rather than a scrolled window.
        GalleryPage page;
        // Lets show() lay the page out without a window appearing on the screen.
        page.setAttribute(Qt::WA_DontShowOnScreen);
        // Where the layout wraps, the height depends on the width, so it is asked for at
        // pageWidth; sizeHint() serves otherwise.
        const int height
            = page.hasHeightForWidth() ? page.heightForWidth(pageWidth) : page.sizeHint().height();
        page.resize(pageWidth, height);
        page.show();
        page.startDemos();
        // Ten seconds for all the pictures together. When they run out, the page is saved as it
        // stands. app.exec() is not running here, so this loop must deliver the events that
        // loading depends on.
        const QDeadlineTimer deadline(10000);
        while (!page.picturesSettled() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (parser.isSet(dialog))
            page.askToDelete();
        QCoreApplication::processEvents();
        const QString file = parser.value(screenshot);
        // save() picks the image format from the file's suffix and returns false if it cannot
        // write.
        if (!page.grab().save(file))
            return fail(QStringLiteral("cannot write %1").arg(file));
        std::printf("%s\n", qPrintable(file));
        return 0;
    }

    QScrollArea window;
    auto *page = new GalleryPage;
    // The scroll area takes ownership of the page, hence the plain `new`.
    window.setWidget(page);
    // The page follows the viewport's width, so here --width sizes the window, not the page
    // itself.
    window.setWidgetResizable(true);
    window.setWindowTitle(QStringLiteral("Brisvel ORVY — gallery"));
    window.resize(pageWidth, 860);
    window.show();
    // Runs once app.exec() is handling events, after show(). With the page as context, the call is
    // dropped if the page is gone.
    QTimer::singleShot(0, page, &GalleryPage::startDemos);
    if (parser.isSet(dialog))
        QTimer::singleShot(0, page, &GalleryPage::askToDelete);
    return app.exec();
}
