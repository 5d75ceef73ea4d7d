// A lesson presented in a room with two screens (the teacher's, where the
// launcher is, and the projector), as the offscreen platform lays them out
// from two_screens.json: the step and the model's window fill the projector,
// the teacher's panel stays on the teacher's screen.
#include "lessons_fixture.h"

#include "core/pages/presenter_state.h"
#include "pages/lessons/lessons_view.h"
#include "pages/lessons/presenter_window.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace orvy;
using namespace orvy::OrvyTest;

namespace {

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

} // namespace

class TestPresenterTwoScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(screenNamed("teacher") && screenNamed("projector"),
                 "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json");
    }

    void stepOnTheProjectorPanelWithTheTeacher()
    {
        const QRect teacher = screenNamed("teacher")->geometry();
        const QRect projector = screenNamed("projector")->geometry();
        LessonsBackend server;
        server.installModel(QStringLiteral("tilt"), QStringLiteral("Axial tilt"));
        QVERIFY2(server.start(), server.backend.output().constData());
        const QString id = server.addLesson(QJsonObject {
            { "title", "Seasons" },
            { "steps",
              QJsonArray { QJsonObject {
                  { "kind", "model" }, { "modelId", "tilt" }, { "note", "Tilt the axis" } } } } });
        QVERIFY(!id.isEmpty());

        StartedApp started(kLessonsPage, id);
        QTRY_VERIFY_WITH_TIMEOUT(started.page<LessonsView>(), 20000);
        QCOMPARE(started.window.screen()->name(), QString("teacher"));
        QTRY_VERIFY(started.page<LessonsView>()->presenter());
        QPointer<PresenterWindow> presenter = started.page<LessonsView>()->presenter();
        QTRY_VERIFY(presenter->isVisible());
        QCOMPARE(presenter->screen()->name(), QString("projector"));
        QTRY_COMPARE(presenter->geometry(), projector);
        QVERIFY(presenter->panelWindow());
        QVERIFY(presenter->panelWindow()->isVisible());
        QVERIFY(teacher.contains(presenter->panelWindow()->frameGeometry()));

        // The model is opened full screen on the projector, with the way back
        // for the clicker's keys.
        QStringList opened;
        QTRY_VERIFY((opened = server.backend.recordedCalls().filter(
                         "--present-on | projector | --presenter-keys | /"))
                        .size()
                    == 1);

        // And the model window program puts itself there.
        QProcess host;
        host.start(qEnvironmentVariable("ORVY_BIN_DIR") + "/orvy-model-host",
                   { "--check", "--present-on", "projector",
                     QUrl::fromLocalFile(server.backend.dataRoot() + "/model/tilt/index.html")
                         .toString() });
        QVERIFY(host.waitForFinished(120000));
        QCOMPARE(host.exitCode(), 0);
        const QStringList lines
            = QString::fromUtf8(host.readAllStandardOutput()).trimmed().split(u'\n');
        QCOMPARE(lines.value(1).split(u' '),
                 QStringList({ "fullscreen", "projector", "1", "1280", "0", "1024", "768" }));

        QTest::keyClick(presenter, Qt::Key_Escape);
        QTRY_VERIFY(presenter.isNull());
    }
};

QTEST_MAIN(TestPresenterTwoScreens)
#include "test_presenter_two_screens.moc"
