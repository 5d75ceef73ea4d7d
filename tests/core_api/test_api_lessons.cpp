// The client's lesson and teacher operations against the real backend: a
// lesson made, read, changed, checked and deleted; the teacher lock seen
// from the client (a refusal is its own failure type, an unlock's token goes
// out with every request, the locked handler is asked once and the request
// sent again only when it opened the lock).
#include "core/api/api_client.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

const QString kPin = QStringLiteral("2468");

LessonInfo sampleLesson(const QString &title)
{
    LessonInfo lesson;
    lesson.title = title;
    lesson.steps = { { LessonStepInfo::Kind::Courseware, {}, QStringLiteral("Contours first") },
                     { LessonStepInfo::Kind::Model, QStringLiteral("seasons"),
                       QStringLiteral("Tilt the axis\nthen ask why") } };
    return lesson;
}

// What the client's locked handler saw, and what it answered.
struct LockedCalls
{
    QStringList messages;
};

QCoro::Task<bool> unlockAndSay(OrvyApi *api, std::shared_ptr<LockedCalls> calls, QString message,
                               QString pin, bool answer)
{
    calls->messages << message;
    if (!pin.isEmpty()) {
        auto unlocking = api->unlockTeacher(pin);
        co_await unlocking;
    }
    co_return answer;
}

} // namespace

class TestApiLessons : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackendProcess> m_backend;
    std::unique_ptr<ScopedEnv> m_url, m_token, m_port, m_home;

    OrvyApi api() const { return OrvyApi(m_backend->baseUrl()); }

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<BackendProcess>();
        QVERIFY2(m_backend->start(), m_backend->output().constData());
        m_url = std::make_unique<ScopedEnv>("ORVY_UI_BASE_URL", m_backend->baseUrl().toUtf8());
        m_token = std::make_unique<ScopedEnv>("ORVY_UI_TOKEN", m_backend->token());
        m_port = std::make_unique<ScopedEnv>("ORVY_UI_PORT", std::nullopt);
        m_home = std::make_unique<ScopedEnv>("ORVY_UI_HOME", m_backend->home().toUtf8());
        OrvyApi::resetProcessState();
    }
    void cleanup()
    {
        m_home.reset();
        m_port.reset();
        m_token.reset();
        m_url.reset();
        m_backend.reset();
    }

    void lessonRoundTrip()
    {
        OrvyApi client = api();
        const auto created = OrvyTest::runTask(client.createLesson(sampleLesson("Seasons")));
        QVERIFY2(created.succeeded(), qPrintable(created.failureText()));
        const LessonInfo lesson = *created.value;
        QCOMPARE(lesson.id.size(), 32);
        QCOMPARE(lesson.title, QString("Seasons"));
        QCOMPARE(lesson.steps, sampleLesson("Seasons").steps);

        const auto listed = OrvyTest::runTask(client.lessons());
        QVERIFY2(listed.succeeded(), qPrintable(listed.failureText()));
        QCOMPARE(listed.value->size(), 1);
        QCOMPARE(listed.value->first(), lesson);

        LessonInfo changed = lesson;
        changed.title = QStringLiteral("  Seasons and contours ");
        std::swap(changed.steps[0], changed.steps[1]);
        const auto saved = OrvyTest::runTask(client.saveLesson(changed));
        QVERIFY2(saved.succeeded(), qPrintable(saved.failureText()));
        QCOMPARE(saved.value->title, QString("Seasons and contours"));
        const auto read = OrvyTest::runTask(client.lesson(lesson.id));
        QVERIFY2(read.succeeded(), qPrintable(read.failureText()));
        QCOMPARE(read.value->steps.first().modelId, QString("seasons"));

        // Nothing is installed on a fresh home: the model step misses its model.
        const auto ready = OrvyTest::runTask(client.lessonReadiness(lesson.id));
        QVERIFY2(ready.succeeded(), qPrintable(ready.failureText()));
        QVERIFY(!ready.value->ready);
        QCOMPARE(ready.value->problems.size(), 1);
        QCOMPARE(ready.value->problems.first().step, 0);
        QCOMPARE(ready.value->problems.first().modelId, QString("seasons"));
        QCOMPARE(ready.value->problems.first().reason, LessonProblem::Reason::Missing);

        const auto deleted = OrvyTest::runTask(client.deleteLesson(lesson.id));
        QVERIFY2(deleted.succeeded(), qPrintable(deleted.failureText()));
        QVERIFY(!deleted.value->message.isEmpty());
        QVERIFY(OrvyTest::runTask(client.lessons()).value->isEmpty());
        const auto gone = OrvyTest::runTask(client.lesson(lesson.id));
        QCOMPARE(gone.failure<ApiException>()->statusCode(), 404);
    }

    void refusedLessonNamesTheStep()
    {
        OrvyApi client = api();
        LessonInfo lesson = sampleLesson("Bad");
        lesson.steps[1].modelId = QStringLiteral("../etc");
        const auto refused = OrvyTest::runTask(client.createLesson(lesson));
        const auto failure = refused.failure<ApiException>();
        QVERIFY2(failure, qPrintable(refused.failureText()));
        QCOMPARE(failure->statusCode(), 400);
        QVERIFY2(failure->message().contains("2"), qPrintable(failure->message()));
    }

    void teacherLockFromTheClient()
    {
        OrvyApi client = api();
        auto status = OrvyTest::runTask(client.teacherStatus());
        QVERIFY2(status.succeeded(), qPrintable(status.failureText()));
        QVERIFY(!status.value->pinSet);
        QVERIFY(status.value->unlocked);

        const auto set = OrvyTest::runTask(client.setTeacherPin(kPin, std::nullopt));
        QVERIFY2(set.succeeded(), qPrintable(set.failureText()));
        QVERIFY(!set.value->isEmpty());
        status = OrvyTest::runTask(client.teacherStatus());
        QVERIFY(status.value->pinSet);
        QVERIFY(!status.value->unlocked);

        // No handler: the refusal is a failure of its own type.
        auto refused = OrvyTest::runTask(client.createLesson(sampleLesson("Locked")));
        const auto locked = refused.failure<TeacherLockedError>();
        QVERIFY2(locked, qPrintable(refused.failureText()));
        QCOMPARE(locked->statusCode(), 423);
        QVERIFY(!locked->message().isEmpty());

        // A wrong PIN is no lock refusal, and leaves nothing to send.
        const auto wrong = OrvyTest::runTask(client.unlockTeacher(QStringLiteral("1111")));
        QCOMPARE(wrong.failure<ApiException>()->statusCode(), 403);
        QVERIFY(!wrong.failure<TeacherLockedError>());
        QVERIFY(!client.teacherUnlock().isUnlocked());

        // The right one: every request carries the token from now on.
        const auto unlocked = OrvyTest::runTask(client.unlockTeacher(kPin));
        QVERIFY2(unlocked.succeeded(), qPrintable(unlocked.failureText()));
        QVERIFY(client.teacherUnlock().isUnlocked());
        QVERIFY(OrvyTest::runTask(client.teacherStatus()).value->unlocked);
        QVERIFY(OrvyTest::runTask(client.createLesson(sampleLesson("Open"))).succeeded());

        // Changing the PIN ends the unlock here as it does in the backend.
        const auto changed = OrvyTest::runTask(client.setTeacherPin("1357", kPin));
        QVERIFY2(changed.succeeded(), qPrintable(changed.failureText()));
        QVERIFY(!client.teacherUnlock().isUnlocked());
        QVERIFY(!OrvyTest::runTask(client.teacherStatus()).value->unlocked);

        // Removing is locked too; once unlocked it goes, and the lock with it.
        QVERIFY(OrvyTest::runTask(client.removeTeacherPin()).failure<TeacherLockedError>());
        QVERIFY(OrvyTest::runTask(client.unlockTeacher("1357")).succeeded());
        QVERIFY(OrvyTest::runTask(client.removeTeacherPin()).succeeded());
        QVERIFY(!OrvyTest::runTask(client.teacherStatus()).value->pinSet);
    }

    void lockedHandler_data()
    {
        QTest::addColumn<QString>("pin"); // what the handler unlocks with; empty: nothing
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("unlocks and says so") << kPin << true << true;
        QTest::newRow("gives up") << QString() << false << false;
        // Says it opened the lock but did not: asked once, then refused.
        QTest::newRow("says so without unlocking") << QString() << true << false;
    }
    void lockedHandler()
    {
        QFETCH(QString, pin);
        QFETCH(bool, answer);
        QFETCH(bool, sent);
        OrvyApi client = api();
        QVERIFY(OrvyTest::runTask(client.setTeacherPin(kPin, std::nullopt)).succeeded());
        auto calls = std::make_shared<LockedCalls>();
        OrvyApi *target = &client;
        client.setLockedHandler([target, calls, pin, answer](QString message) {
            return unlockAndSay(target, calls, std::move(message), pin, answer);
        });

        const auto created = OrvyTest::runTask(client.createLesson(sampleLesson("Retried")));
        QCOMPARE(calls->messages.size(), 1);
        QVERIFY(!calls->messages.first().isEmpty());
        QCOMPARE(created.succeeded(), sent);
        if (!sent)
            QVERIFY(created.failure<TeacherLockedError>());
        // Sent at most once more: one lesson, or none.
        QCOMPARE(m_backend->get("/api/lessons").json.toArray().size(), sent ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestApiLessons)
#include "test_api_lessons.moc"
