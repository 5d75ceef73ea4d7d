// The teacher lock over HTTP against the real program: which routes it closes
// and which stay open, with no, a wrong, an expired and a good unlock token;
// how the PIN is set, changed and removed; and how wrong PINs are throttled.
#include "support/backend_process.h"
#include "support/model_source_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy;

namespace {

// Sent by LockedBackend::call() when it is given a token.
constexpr char kTokenHeader[] = "X-ORVY-Teacher-Token";

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Serves both for unlocking and for setting a PIN. An empty currentPin is left out altogether:
// pinBody("2468") gives {"pin":"2468"}, and pinBody("1357", "2468") adds "currentPin":"2468".
QByteArray pinBody(const QString &pin, const QString &currentPin = {})
{
    QJsonObject body { { QStringLiteral("pin"), pin } };
    if (!currentPin.isEmpty())
        body.insert(QStringLiteral("currentPin"), currentPin);
    return compact(body);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A backend whose clock the test can move forward (the unlock tokens and the
// throttle read it), with a source of two models and English messages.
class LockedBackend
{
public:
    explicit LockedBackend(const QString &sourceUrl)
    {
        backend.writeSettings(QJsonObject {
            { QStringLiteral("sources"),
              QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("samples") },
                                         { QStringLiteral("url"), sourceUrl } } } },
            { QStringLiteral("language"), QStringLiteral("en") } });
    }

    // With 0 the lifetime variable is not set and the backend keeps its own default. The offset
    // file is named at each start, so a clock moved before a restart stays moved after it.
    bool start(int unlockSeconds = 0)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("ORVY_BACKEND_CLOCK_OFFSET_FILE"), offsetFile());
        if (unlockSeconds > 0)
            env.insert(QStringLiteral("ORVY_BACKEND_TEACHER_UNLOCK_SECONDS"),
                       QString::number(unlockSeconds));
        return backend.start(env);
    }

    // The file holds the sum of the moves, not the last step: 121 and then 10 leaves 131. It is
    // cut to nothing before writing so that no old digits remain, and closed when f goes out of
    // scope, so the number is complete before the next request.
    void moveClock(qint64 seconds)
    {
        m_offset += seconds;
        QFile f(offsetFile());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray::number(m_offset));
    }

    // An empty token sends no token header at all, which is how the "none" rows and the calls
    // before a PIN exists are made.
    HttpResult call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                    const QByteArray &teacherToken = {})
    {
        OrvyTest::HeaderList headers { { "Content-Type", "application/json" } };
        if (!teacherToken.isEmpty())
            headers.append({ kTokenHeader, teacherToken });
        return backend.send(method, path, body, headers);
    }

    // Gives an empty array when the PIN is refused, because the reply then has no token to read.
    // Callers check isEmpty() instead of a status.
    QByteArray unlock(const QString &pin)
    {
        const HttpResult r = call("POST", QStringLiteral("/api/teacher/unlock"), pinBody(pin));
        return r.json[QStringLiteral("token")].toString().toLatin1();
    }

    // Lies in the backend's own home, so moving the clock of one LockedBackend leaves the others
    // alone.
    QString offsetFile() const { return backend.home() + QStringLiteral("/clock-offset"); }

    BackendProcess backend;

private:
    // Seconds the clock has been moved forward so far; moveClock() only adds to it.
    qint64 m_offset = 0;
};

} // namespace

class TestBackendTeacherLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_sourceDir;
    // Must outlive the backends that read from it, and be destroyed before m_sourceDir; the order
    // of these members sees to both.
    std::unique_ptr<ModelSourceFixture> m_source;
    // PIN 2468 is set on this one for the whole run.
    std::unique_ptr<LockedBackend> m_locked;
    // Issued for 120 seconds, after which the clock was moved by 121.
    QByteArray m_expiredToken;
    // Issued after that move. No test moves the clock of m_locked again, as that could make this
    // token expire too.
    QByteArray m_goodToken;
    // Takes the place of {lesson} in the paths of the two route tests.
    QString m_lessonId;

    // What a locked request must leave as it was.
    QList<QByteArray> roomState()
    {
        // Collects the raw reply bodies, so that a comparison notices a change anywhere in them.
        // These four reads are open routes and need no token even while the lock is closed.
        QList<QByteArray> state;
        for (const QString &path :
             { QStringLiteral("/api/settings"), QStringLiteral("/api/models"),
               QStringLiteral("/api/lessons"), QStringLiteral("/api/download/jobs") })
            state.append(m_locked->backend.get(path).body);
        return state;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        m_source = std::make_unique<ModelSourceFixture>(m_sourceDir.path());
        m_source->addModel(QStringLiteral("alpha"),
                           { { QStringLiteral("index.html"), "<!doctype html><title>a</title>" } });

        m_locked = std::make_unique<LockedBackend>(m_source->fileUrl());
        // A lifetime of its own, so that the test sees the variable work.
        QVERIFY(m_locked->start(120));
        LockedBackend &l = *m_locked;
        // Made while nothing is locked yet: a model, a finished job and a lesson.
        const HttpResult job
            = l.call("POST", QStringLiteral("/api/download"),
                     compact({ { QStringLiteral("sourceId"), QStringLiteral("samples") },
                               { QStringLiteral("modelId"), QStringLiteral("alpha") } }));
        QCOMPARE(job.status, 200);
        // The download runs on after its request is answered. It is the only job of this backend,
        // so index 0 is the one to watch, for up to 30 seconds.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return l.backend.get(QStringLiteral("/api/download/jobs"))
                           .json[0][QStringLiteral("state")]
                           .toString()
                    == u"Completed";
            },
            30000));
        const HttpResult lesson = l.call(
            "POST", QStringLiteral("/api/lessons"),
            compact({ { QStringLiteral("title"), QStringLiteral("Rotation") },
                      { QStringLiteral("steps"),
                        QJsonArray { QJsonObject {
                            { QStringLiteral("kind"), QStringLiteral("model") },
                            { QStringLiteral("modelId"), QStringLiteral("alpha") } } } } }));
        QCOMPARE(lesson.status, 200);
        m_lessonId = lesson.json[QStringLiteral("id")].toString();

        // From here on the lock is closed, and the calls that change something on m_locked need a
        // token.
        QCOMPARE(l.call("PUT", QStringLiteral("/api/teacher/pin"), pinBody(QStringLiteral("2468")))
                     .status,
                 200);
        const HttpResult unlocked = l.call("POST", QStringLiteral("/api/teacher/unlock"),
                                           pinBody(QStringLiteral("2468")));
        QCOMPARE(unlocked.status, 200);
        // The 120 given to start() comes back in the reply, so the variable was read and not
        // replaced by a default.
        QCOMPARE(unlocked.json[QStringLiteral("expiresInSeconds")].toInt(), 120);
        m_expiredToken = unlocked.json[QStringLiteral("token")].toString().toLatin1();
        QVERIFY(!m_expiredToken.isEmpty());
        QVERIFY(
            l.backend.get(QStringLiteral("/api/teacher")).json[QStringLiteral("pinSet")].toBool());
        // One second past the lifetime of the first token. The good token has to be fetched after
        // this move, or it would expire along with the first.
        l.moveClock(121);
        m_goodToken = l.unlock(QStringLiteral("2468"));
        QVERIFY(!m_goodToken.isEmpty());
    }

    // These rows run before the locked routes, since Qt Test calls the slots in the order they are
    // declared. That order matters: the launch row needs alpha and the lesson rows need the
    // lesson, and the rows with a good token further down delete both.
    void openRoutesStayOpenWhileLocked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");

        QTest::newRow("health") << QByteArray("GET") << "/api/health" << QByteArray() << 200;
        QTest::newRow("settings read")
            << QByteArray("GET") << "/api/settings" << QByteArray() << 200;
        QTest::newRow("models") << QByteArray("GET") << "/api/models" << QByteArray() << 200;
        QTest::newRow("launch a model")
            << QByteArray("POST") << "/api/models/alpha/launch" << QByteArray() << 200;
        QTest::newRow("jobs") << QByteArray("GET") << "/api/download/jobs" << QByteArray() << 200;
        QTest::newRow("remote models")
            << QByteArray("GET") << "/api/remote/models" << QByteArray() << 200;
        QTest::newRow("lessons") << QByteArray("GET") << "/api/lessons" << QByteArray() << 200;
        QTest::newRow("a lesson") << QByteArray("GET") << "/api/lessons/{lesson}" << QByteArray()
                                  << 200;
        QTest::newRow("lesson ready")
            << QByteArray("GET") << "/api/lessons/{lesson}/ready" << QByteArray() << 200;
        QTest::newRow("teacher state")
            << QByteArray("GET") << "/api/teacher" << QByteArray() << 200;
        QTest::newRow("captcha") << QByteArray("GET") << "/api/user/captcha" << QByteArray() << 200;
        // The 401 is the login's own answer to unknown credentials. A closed lock would answer
        // 423, so this shows that the request got as far as the route.
        QTest::newRow("login") << QByteArray("POST") << "/api/user/login"
                               << QByteArray("{\"username\":\"nobody\",\"password\":\"secret\"}")
                               << 401;
    }

    void openRoutesStayOpenWhileLocked()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const HttpResult r = m_locked->call(
            method, QString(path).replace(QStringLiteral("{lesson}"), m_lessonId), body);
        // Checks with QVERIFY2 instead of QCOMPARE so that a failure prints the reply body, which
        // tells more than two numbers.
        QVERIFY2(r.status == status, r.body.constData());
    }

    // Crosses 14 routes with four kinds of token, which makes 56 rows. Within a route the good
    // token comes last, so the three refusals run while the thing they must not touch is still
    // there.
    void lockedRoutesNeedAGoodToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token"); // none, wrong, expired, good
        QTest::addColumn<int>("status");

        // Several routes are aimed at things that do not exist, such as the job "nosuch". Their
        // 404 still proves that the lock let the request pass, because a closed lock answers 423
        // before the route can look anything up.
        struct Route
        {
            const char *name;
            QByteArray method;
            QString path;
            QByteArray body;
            int unlockedStatus; // what the route itself answers once past the lock
        };
        // Used to make a lesson and to change one. Changing has to stay above deleting in the
        // list, as both expect 200 for the same lesson.
        const QByteArray lesson = "{\"title\":\"Seasons\",\"steps\":[{\"kind\":\"courseware\"}]}";
        const QList<Route> routes {
            { "settings", "POST", "/api/settings", "{\"renderFps\":30}", 200 },
            { "start download", "POST", "/api/download",
              "{\"sourceId\":\"nope\",\"modelId\":\"alpha\"}", 404 },
            { "cancel download", "POST", "/api/download/nosuch/cancel", {}, 404 },
            { "retry download", "POST", "/api/download/nosuch/retry", {}, 404 },
            { "remove download", "POST", "/api/download/nosuch/remove", {}, 404 },
            { "clear downloads", "POST", "/api/download/clear-finished", {}, 200 },
            { "new lesson", "POST", "/api/lessons", lesson, 200 },
            { "change lesson", "PUT", "/api/lessons/{lesson}", lesson, 200 },
            { "delete lesson", "DELETE", "/api/lessons/{lesson}", {}, 200 },
            { "delete model", "DELETE", "/api/models/alpha", {}, 200 },
            { "share", "POST", "/api/share", "{\"name\":\"Room 4\"}", 200 },
            { "add source", "POST", "/api/sources",
              "{\"name\":\"Stick\",\"url\":\"file:///media/stick\"}", 200 },
            { "remove source", "DELETE", "/api/sources/nosuch", {}, 404 },
            { "export", "POST", "/api/export", "{\"modelIds\":[\"alpha\"],\"folder\":\"stick\"}",
              400 },
        };
        for (const Route &route : routes) {
            for (const char *token : { "none", "wrong", "expired", "good" }) {
                // Names the row after both parts, for example "share, expired token". Only "good"
                // expects the route's own status; the other three expect 423.
                QTest::addRow("%s, %s token", route.name, token)
                    << route.method << route.path << route.body << QString::fromLatin1(token)
                    << (qstrcmp(token, "good") == 0 ? route.unlockedStatus : 423);
            }
        }
    }

    void lockedRoutesNeedAGoodToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(int, status);
        // Stays empty for "none", so call() leaves the header out.
        QByteArray sent;
        // Copies the good token and changes only its first character: a token starting with A gets
        // a B, and one starting with anything else gets an A. The result always differs from the
        // good token but has the same length, so it cannot be refused for its length alone.
        if (token == u"wrong")
            sent = QByteArray(m_goodToken).replace(0, 1, m_goodToken.startsWith('A') ? "B" : "A");
        else if (token == u"expired")
            sent = m_expiredToken;
        else if (token == u"good")
            sent = m_goodToken;
        // Has to be read before the request goes out. It is compared only for refused rows, since
        // a good token may well change the state.
        const QList<QByteArray> before = roomState();

        const HttpResult r = m_locked->call(
            method, QString(path).replace(QStringLiteral("{lesson}"), m_lessonId), body, sent);
        QVERIFY2(r.status == status, r.body.constData());
        // Success or refusal, the reply has to be JSON.
        QVERIFY(!r.json.isUndefined());
        if (status == 423) {
            // The text can be compared because LockedBackend sets the language to English.
            const QString message = r.json[QStringLiteral("message")].toString();
            QVERIFY2(message.contains(QStringLiteral("teacher PIN")), qPrintable(message));
            // The status alone would not show whether the route had done its work before refusing.
            QCOMPARE(roomState(), before);
        }
    }

    // Uses a backend of its own, because it changes and removes the PIN, and m_locked needs 2468
    // to stay set. The steps build on each other: none, 2468, 1357, 97531, restart, none again.
    void pinIsSetChangedAndRemovedByTheRules()
    {
        LockedBackend l(m_source->fileUrl());
        QVERIFY(l.start());
        const QString pinFile = l.backend.dataRoot() + QStringLiteral("/teacher.json");
        // This route stays open while locked, so the state can be read at each step. The token
        // decides only what "unlocked" says for the caller.
        const auto teacher = [&l](const QByteArray &token = {}) {
            return l.call("GET", QStringLiteral("/api/teacher"), {}, token).json.toObject();
        };
        const auto setPin = [&l](const QByteArray &body) {
            return l.call("PUT", QStringLiteral("/api/teacher/pin"), body);
        };
        // With no PIN there is nothing to lock, so a caller without a token counts as unlocked.
        QCOMPARE(teacher(),
                 (QJsonObject { { QStringLiteral("pinSet"), false },
                                { QStringLiteral("unlocked"), true } }));
        // Unlocking without a PIN set is a conflict, 409, and not a wrong PIN, 403.
        QCOMPARE(l.call("POST", QStringLiteral("/api/teacher/unlock"), pinBody("1234")).status,
                 409);

        // Only 4 to 12 plain digits, given as text.
        for (const QByteArray &bad :
             { pinBody("123"), pinBody("1234567890123"), pinBody("12a4"), pinBody(" 1234"),
               pinBody(QStringLiteral("١٢٣٤")), QByteArray("{\"pin\":1234}"), QByteArray("{}"),
               QByteArray("{\"pin\":\"1234\",\"hint\":\"x\"}"), QByteArray("[\"1234\"]") }) {
            // The refused bodies are, in turn: 3 digits, 13 digits, a letter, a leading space,
            // Arabic-Indic digits, a JSON number, no pin, an unknown extra key, and an array in
            // place of an object. The Arabic-Indic row matters because Unicode counts those
            // characters as digits, so a check like QChar::isDigit() would accept them.
            const HttpResult r = setPin(bad);
            QVERIFY2(r.status == 400, bad.constData());
            QVERIFY(!r.json[QStringLiteral("message")].toString().isEmpty());
        }
        // None of the refused bodies may leave a file behind, not even an empty one.
        QVERIFY(!QFile::exists(pinFile));

        QCOMPARE(setPin(pinBody("2468")).status, 200);
        // Setting the PIN closes the lock at once, also for the one who set it; a token has to be
        // fetched separately.
        QCOMPARE(teacher(),
                 (QJsonObject { { QStringLiteral("pinSet"), true },
                                { QStringLiteral("unlocked"), false } }));
        // Kept only as an argon2id hash, readable by the user alone.
        const QByteArray stored = fileBytes(pinFile);
        QVERIFY2(stored.contains("$argon2id$"), stored.constData());
        QVERIFY(!stored.contains("2468"));
        // Qt gives each class of user one hex digit, with the group in 0x0070 and others in
        // 0x0007. The mask therefore covers reading, writing and executing for both, and a file
        // kept to its owner leaves 0.
        QCOMPARE(QFileInfo(pinFile).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(pinFile).permissions()
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // Changing it needs the current one.
        HttpResult r = setPin(pinBody("1357"));
        QCOMPARE(r.status, 403);
        // A wrong current PIN gets the same status as a missing one, but its message has to say
        // that it was wrong.
        r = setPin(pinBody("1357", "9999"));
        QCOMPARE(r.status, 403);
        QVERIFY(r.json[QStringLiteral("message")].toString().contains(QStringLiteral("wrong")));
        QCOMPARE(setPin(pinBody("1357", "2468")).status, 200);
        // r still holds the refusal of 9999 here. That reply must give away neither the PIN in
        // force nor its hash.
        QVERIFY(!r.body.contains("2468") && !r.body.contains("$argon2id$"));

        // The old PIN stops working as soon as the new one is set. Wrong tries on this backend
        // have to stay below the five that wrongPinsAreThrottled() uses up, or the next unlock
        // would get 429.
        QCOMPARE(l.call("POST", QStringLiteral("/api/teacher/unlock"), pinBody("2468")).status,
                 403);
        const QByteArray token = l.unlock(QStringLiteral("1357"));
        QVERIFY(!token.isEmpty());
        QCOMPARE(teacher(token)[QStringLiteral("unlocked")].toBool(), true);
        // An unknown token is no error on this route; it just reads as locked.
        QCOMPARE(teacher("not-a-token")[QStringLiteral("unlocked")].toBool(), false);

        // A new PIN closes the unlocks made with the old one.
        QCOMPARE(setPin(pinBody("97531", "1357")).status, 200);
        QCOMPARE(teacher(token)[QStringLiteral("unlocked")].toBool(), false);

        // The PIN lasts across a restart.
        QCOMPARE(l.backend.terminate(), 0);
        // The same LockedBackend is started again, so it finds the home and the PIN file of the
        // first run.
        QVERIFY(l.start());
        QCOMPARE(teacher()[QStringLiteral("pinSet")].toBool(), true);

        // Removing it needs the lock open.
        QCOMPARE(l.call("DELETE", QStringLiteral("/api/teacher/pin")).status, 423);
        // This token was made with 1357 and closed by the change to 97531; the restart must not
        // bring it back.
        QCOMPARE(l.call("DELETE", QStringLiteral("/api/teacher/pin"), {}, token).status, 423);
        const QByteArray fresh = l.unlock(QStringLiteral("97531"));
        r = l.call("DELETE", QStringLiteral("/api/teacher/pin"), {}, fresh);
        QCOMPARE(r.status, 200);
        QVERIFY(!QFile::exists(pinFile));
        // Back to the state at the top of the test, and the call below shows that a locked route
        // works again without a token.
        QCOMPARE(teacher(),
                 (QJsonObject { { QStringLiteral("pinSet"), false },
                                { QStringLiteral("unlocked"), true } }));
        QCOMPARE(l.call("POST", QStringLiteral("/api/settings"), "{\"renderFps\":30}").status, 200);
    }

    // Runs on its own backend, since the throttle would otherwise shut out the other tests, and so
    // would the clock it moves.
    void wrongPinsAreThrottled()
    {
        LockedBackend l(m_source->fileUrl());
        QVERIFY(l.start());
        QCOMPARE(l.call("PUT", QStringLiteral("/api/teacher/pin"), pinBody("4321")).status, 200);
        // Each of the five wrong tries is still answered as a wrong PIN. Only the try after them
        // meets the throttle, so the limit is five and not four.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(l.call("POST", QStringLiteral("/api/teacher/unlock"), pinBody("0000")).status,
                     403);
        // Locked now: the right PIN too, and on the other way of trying one.
        HttpResult r = l.call("POST", QStringLiteral("/api/teacher/unlock"), pinBody("4321"));
        QCOMPARE(r.status, 429);
        QVERIFY2(r.json[QStringLiteral("message")].toString().contains(QStringLiteral("5 min")),
                 r.body.constData());
        // Changing the PIN also tests the current one, so it has to share the throttle; otherwise
        // guessing could go on through this route.
        QCOMPARE(l.call("PUT", QStringLiteral("/api/teacher/pin"), pinBody("5555", "4321")).status,
                 429);
        // The lock ends with its window.
        l.moveClock(5 * 60 + 1);
        // The clock now stands 301 seconds ahead, one past the 5 minutes named in the message, and
        // the right PIN gives a token again.
        QVERIFY(!l.unlock(QStringLiteral("4321")).isEmpty());
    }
};

// The tests need an event loop for processes and HTTP but no windows, so they also run on a
// machine without a display.
QTEST_GUILESS_MAIN(TestBackendTeacherLock)
#include "test_backend_teacher_lock.moc"
