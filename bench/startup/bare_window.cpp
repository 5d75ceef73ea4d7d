// The reference the launcher's start-up is measured against: a bare frameless
// window of the launcher's size, nothing in it. With --shared-gl it first asks
// for the application-wide OpenGL context the browser engine needs, as the
// launcher does, which is the floor of any program that embeds the engine.
// It writes the moment of its first paint the way the launcher does
// (ORVY_STARTUP_TRACE), so both are read alike.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace orvy {

namespace {

class FirstPaintStamp : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            std::fprintf(stderr, "orvy-startup first-paint %lld\n",
                         static_cast<long long>(now.count()));
            std::fflush(stderr);
            watched->removeEventFilter(this);
            if (qgetenv("ORVY_STARTUP_TRACE") == "first-paint")
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

} // namespace orvy

using namespace orvy;

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shared-gl") == 0)
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.resize(1280, 800);
    FirstPaintStamp stamp;
    window.installEventFilter(&stamp);
    window.show();
    return app.exec();
}
