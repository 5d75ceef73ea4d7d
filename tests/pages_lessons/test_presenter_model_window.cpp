// A lesson's model steps on the real programs: the launcher presents (with the
// two screens of two_screens.json), the backend opens each model in the real
// model window program (on an X display of its own, where keys can be pressed
// in another program's window), and the presentation clicker's keys pressed
// in that window step the lesson on and end it. The window of a step closes
// when the step is left.
#include "lessons_fixture.h"

#include "core/pages/presenter_state.h"
#include "pages/lessons/lessons_view.h"
#include "pages/lessons/presenter_window.h"
#include "support/x_window_probe.h"
#include "support/xvfb_display.h"

#include <QPointer>
#include <QtTest>

using namespace orvy;
using namespace orvy::OrvyTest;

namespace {

// X keysyms.
constexpr uint32_t kPageDown = 0xff56;
constexpr uint32_t kRight = 0xff53;
constexpr uint32_t kEscape = 0xff1b;

constexpr int kWindowWaitMs = 60000;

} // namespace

class TestPresenterModelWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickerKeysInTheModelWindow()
    {
        if (!XvfbDisplay::installed())
            QSKIP("Xvfb is not installed");
        // The X display is the projector of two_screens.json.
        const QSize screen(1024, 768);
        XvfbDisplay display;
        QVERIFY2(display.start(screen), qPrintable(display.error()));
        XWindowProbe desk;
        QVERIFY(desk.open(display.name()));

        LessonsBackend server;
        server.installModel(QStringLiteral("tilt"), QStringLiteral("Axial tilt"));
        server.installModel(QStringLiteral("orbit"), QStringLiteral("The orbit"));
        QProcessEnvironment onTheDisplay;
        onTheDisplay.insert("ORVY_BACKEND_MODEL_HOST",
                            qEnvironmentVariable("ORVY_BIN_DIR") + "/orvy-model-host");
        onTheDisplay.insert("DISPLAY", display.name());
        onTheDisplay.insert("QT_QPA_PLATFORM", "xcb");
        QVERIFY2(server.backend.start(onTheDisplay), server.backend.output().constData());
        server.home = std::make_unique<ScopedEnv>("ORVY_UI_HOME", server.backend.home().toUtf8());
        const auto model = [](const char *id) {
            return QJsonObject { { "kind", "model" }, { "modelId", id } };
        };
        const QString id = server.addLesson(QJsonObject {
            { "title", "Seasons" },
            { "steps", QJsonArray { model("tilt"), model("orbit"), model("tilt") } } });
        QVERIFY(!id.isEmpty());

        StartedApp started(kLessonsPage, id);
        QTRY_VERIFY_WITH_TIMEOUT(started.page<LessonsView>(), 20000);
        QTRY_VERIFY(started.page<LessonsView>()->presenter());
        QPointer<PresenterWindow> presenter = started.page<LessonsView>()->presenter();
        PresenterState *state = presenter->state();

        // Step 1's model fills the presentation screen (the display's only one).
        std::optional<uint32_t> tilt;
        QTRY_VERIFY2_WITH_TIMEOUT((tilt = desk.windowTitled("Axial tilt")),
                                  server.backend.outputSoFar().constData(), kWindowWaitMs);
        QTRY_COMPARE(desk.geometry(*tilt), QRect(QPoint(0, 0), screen));
        QTRY_VERIFY(state->hasModelWindow());

        // Page Down in the model's window: step 2, whose model replaces it.
        QVERIFY(desk.pressKey(*tilt, kPageDown));
        QTRY_COMPARE(state->index(), 1);
        std::optional<uint32_t> orbit;
        QTRY_VERIFY_WITH_TIMEOUT((orbit = desk.windowTitled("The orbit")), kWindowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!desk.windowTitled("Axial tilt"), kWindowWaitMs);

        // The page takes no arrows, so Right is the presenter's too.
        QVERIFY(desk.pressKey(*orbit, kRight));
        QTRY_COMPARE(state->index(), 2);
        QTRY_VERIFY_WITH_TIMEOUT((tilt = desk.windowTitled("Axial tilt")), kWindowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!desk.windowTitled("The orbit"), kWindowWaitMs);

        // Escape ends the lesson: the presenter and the model's window close.
        QVERIFY(desk.pressKey(*tilt, kEscape));
        QTRY_VERIFY(presenter.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!desk.windowTitled("Axial tilt"), kWindowWaitMs);
    }
};

QTEST_MAIN(TestPresenterModelWindow)
#include "test_presenter_model_window.moc"
