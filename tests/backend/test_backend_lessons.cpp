// Lessons over HTTP against the real program: what is stored and refused, and
// the offline ready check of a lesson whose models are missing, damaged or
// older than their source offers.
#include "support/backend_process.h"
#include "support/model_source_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy;

namespace {

// The note is written even when the caller gives none, as an empty string. That is the shape the
// backend replies with, so a step built here can be compared with a reply unchanged.
QJsonObject modelStep(const QString &id, const QString &note = {})
{
    return QJsonObject { { QStringLiteral("kind"), QStringLiteral("model") },
                         { QStringLiteral("modelId"), id },
                         { QStringLiteral("note"), note } };
}

// Leaves out "note" on purpose: the backend accepts a step without one and fills in an empty
// string, which lessonsAreStoredChangedAndDeleted() checks.
QJsonObject coursewareStep()
{
    return QJsonObject { { QStringLiteral("kind"), QStringLiteral("courseware") } };
}

// Carries no "id", because a new lesson may not bring one. A test that needs an id in the body
// inserts it afterwards.
QJsonObject lessonBody(const QString &title, const QJsonArray &steps)
{
    return QJsonObject { { QStringLiteral("title"), title }, { QStringLiteral("steps"), steps } };
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Recreates the tree file by file: from/js/app.js lands in to/js/app.js. The parent folder is made
// first because QFile::copy() creates none. QFile::copy() also refuses to overwrite, so a second
// copy onto the same files returns false. Empty folders are not carried over.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

// The slots share one backend process and one source, and Qt Test runs them in the order they are
// declared. The first test counts lessons from an empty list and deletes what it made. The ready
// check damages the installed models and leaves its lesson behind, so a test that needs intact
// models or an empty list has to come before it.
class TestBackendLessons : public QObject
{
    Q_OBJECT

private:
    // Declared first so that it is destroyed last: the backend goes before the fixture, and the
    // folder both of them use is removed at the very end.
    QTemporaryDir m_sourceDir;
    std::unique_ptr<ModelSourceFixture> m_source;
    std::unique_ptr<BackendProcess> m_backend;

    // A folder inside the temporary one rather than the temporary one itself, so the ready check
    // can rename it to "source-gone" and the clean-up still covers it.
    QString sourceRoot() const { return m_sourceDir.path() + QStringLiteral("/source"); }

    // What a finished download leaves: the source's folder of the model, as it is.
    bool install(const QString &id)
    {
        // Works once per model, since copyFolder() fails on files that already exist. To change an
        // installed model, a test edits its files in place.
        return copyFolder(sourceRoot() + QStringLiteral("/model/") + id,
                          m_backend->dataRoot() + QStringLiteral("/model/") + id);
    }

    HttpResult put(const QString &path, const QByteArray &body)
    {
        return m_backend->send("PUT", path, body, { { "Content-Type", "application/json" } });
    }

private Q_SLOTS:
    // The order matters: the settings name the source's address, so the fixture comes first, and
    // they are written before the start so that the process finds them. If a check fails here, Qt
    // Test runs none of the tests.
    void initTestCase()
    {
        QVERIFY(m_sourceDir.isValid());
        m_source = std::make_unique<ModelSourceFixture>(sourceRoot());
        // The ready check relies on the 40000 bytes of js/app.js: it changes the byte at offset
        // 20000 and cuts another copy to 1000. "delta" is missing from this list because that test
        // needs a model that is not installed.
        for (const QString &id :
             { QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma") })
            m_source->addModel(id,
                               { { QStringLiteral("index.html"),
                                   "<!doctype html><title>" + id.toUtf8() + "</title>" },
                                 { QStringLiteral("js/app.js"), QByteArray(40000, 'x') } });
        m_backend = std::make_unique<BackendProcess>();
        // The source is given by its file address, so no web server is needed. The language is
        // fixed because badLessonsAreRefused() looks for pieces of the English messages.
        m_backend->writeSettings(QJsonObject {
            { QStringLiteral("sources"),
              QJsonArray { QJsonObject { { QStringLiteral("id"), QStringLiteral("samples") },
                                         { QStringLiteral("url"), m_source->fileUrl() } } } },
            { QStringLiteral("language"), QStringLiteral("en") } });
        QVERIFY(m_backend->start());
        for (const QString &id :
             { QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma") })
            QVERIFY(install(id));
    }

    void lessonsAreStoredChangedAndDeleted()
    {
        BackendProcess &b = *m_backend;
        // The line break in the note must survive, although a title with one is refused.
        const QJsonArray steps {
            modelStep(QStringLiteral("alpha"), QStringLiteral("Spin it\nslowly")), coursewareStep()
        };
        // The blanks around the title are there to be trimmed: the reply must say "Day and night".
        HttpResult r = b.post(QStringLiteral("/api/lessons"),
                              lessonBody(QStringLiteral("  Day and night  "), steps));
        QCOMPARE(r.status, 200);
        const QString id = r.json[QStringLiteral("id")].toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch(),
                 qPrintable(id));
        QCOMPARE(r.json[QStringLiteral("title")].toString(), QStringLiteral("Day and night"));
        // Only the second step differs from what was sent: the courseware step went out without a
        // note and comes back with an empty one. The model step must return exactly as it was.
        QJsonArray expectedSteps = steps;
        expectedSteps[1] = QJsonObject { { QStringLiteral("kind"), QStringLiteral("courseware") },
                                         { QStringLiteral("note"), QString() } };
        QCOMPARE(r.json[QStringLiteral("steps")].toArray(), expectedSteps);
        // The whole reply is kept as the reference, so the list and the single lesson must both
        // show the same object, with no member more or less.
        const QJsonObject created = r.json.toObject();

        const QString second
            = b.post(QStringLiteral("/api/lessons"),
                     lessonBody(QStringLiteral("Seasons"), { modelStep(QStringLiteral("beta")) }))
                  .json[QStringLiteral("id")]
                  .toString();
        QVERIFY(!second.isEmpty() && second != id);
        r = b.get(QStringLiteral("/api/lessons"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json.toArray().size(), 2);
        // The lesson made first is listed first.
        QCOMPARE(r.json.toArray().at(0).toObject(), created);
        QCOMPARE(b.get(QStringLiteral("/api/lessons/") + id).json.toObject(), created);

        // Replaced in place; the body may repeat its own id.
        QJsonObject changed = lessonBody(
            QStringLiteral("Day, night and the seasons"),
            { modelStep(QStringLiteral("gamma")), modelStep(QStringLiteral("alpha")) });
        changed.insert(QStringLiteral("id"), id);
        r = put(QStringLiteral("/api/lessons/") + id, compact(changed));
        QCOMPARE(r.status, 200);
        // The new steps replace the old list in the order given, so "gamma" now stands where
        // "alpha" was. The title check that follows shows that the lesson also kept its place at
        // the head of the list.
        QCOMPARE(r.json[QStringLiteral("steps")][0][QStringLiteral("modelId")].toString(),
                 QStringLiteral("gamma"));
        QCOMPARE(b.get(QStringLiteral("/api/lessons")).json[0][QStringLiteral("title")].toString(),
                 QStringLiteral("Day, night and the seasons"));

        // Both ids belong to stored lessons, yet a body whose id differs from the one in the path
        // is refused, so a PUT cannot write over another lesson.
        changed.insert(QStringLiteral("id"), second);
        QCOMPARE(put(QStringLiteral("/api/lessons/") + id, compact(changed)).status, 400);

        // Kept across a restart, in the file the README names.
        QCOMPARE(b.terminate(), 0);
        QVERIFY(b.start());
        QCOMPARE(b.get(QStringLiteral("/api/lessons")).json.toArray().size(), 2);
        // Reads the file directly instead of asking the backend. If it could not be opened, the
        // text would be empty, the parsed object too, and the count of 2 below would fail.
        const auto onDisk = QJsonDocument::fromJson([&] {
                                QFile f(b.dataRoot() + QStringLiteral("/lessons.json"));
                                f.open(QIODevice::ReadOnly);
                                return f.readAll();
                            }())
                                .object();
        QCOMPARE(onDisk[QStringLiteral("lessons")].toArray().size(), 2);

        r = b.del(QStringLiteral("/api/lessons/") + id);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.json[QStringLiteral("message")].toString().isEmpty());
        QCOMPARE(b.get(QStringLiteral("/api/lessons")).json.toArray().size(), 1);
        // Once deleted, the id is unknown to every route. The PUT below sends a valid body, so its
        // 404 comes from the id alone and shows that PUT does not create a lesson.
        for (const QByteArray &method : { QByteArray("GET"), QByteArray("DELETE") })
            QCOMPARE(b.send(method, QStringLiteral("/api/lessons/") + id, {}, {}).status, 404);
        QCOMPARE(put(QStringLiteral("/api/lessons/") + id,
                     compact(lessonBody(QStringLiteral("x"), { coursewareStep() })))
                     .status,
                 404);
        QCOMPARE(b.get(QStringLiteral("/api/lessons/") + id + QStringLiteral("/ready")).status,
                 404);
        // Leaves the list empty for the tests that follow.
        QCOMPARE(b.del(QStringLiteral("/api/lessons/") + second).status, 200);
    }

    // Each row breaks one rule and keeps the rest of the body valid, so the piece of message it
    // expects can only come from that rule. A new row should do the same.
    void badLessonsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("says"); // a piece of the message

        const auto with = [](const QJsonObject &o) { return compact(o); };
        const QJsonArray oneStep { coursewareStep() };
        QJsonArray tooMany;
        // 51 steps, one more than the limit of 50.
        for (int i = 0; i < 51; ++i)
            tooMany.append(coursewareStep());
        QTest::newRow("not JSON") << QByteArray("{") << "not valid JSON";
        QTest::newRow("an array") << QByteArray("[]") << "JSON object";
        QTest::newRow("no title") << with({ { QStringLiteral("steps"), oneStep } }) << "title";
        QTest::newRow("blank title") << with(lessonBody(QStringLiteral("   "), oneStep)) << "title";
        QTest::newRow("title a number")
            << with({ { QStringLiteral("title"), 5 }, { QStringLiteral("steps"), oneStep } })
            << "title";
        // 121 characters, one past the limit of 120.
        QTest::newRow("title too long")
            << with(lessonBody(QString(121, u'a'), oneStep)) << "at most 120";
        QTest::newRow("title with a line break")
            << with(lessonBody(QStringLiteral("a\nb"), oneStep)) << "control";
        QTest::newRow("no steps") << with({ { QStringLiteral("title"), QStringLiteral("t") } })
                                  << "\"steps\" must be a list";
        QTest::newRow("steps an object") << with({ { QStringLiteral("title"), QStringLiteral("t") },
                                                   { QStringLiteral("steps"), QJsonObject {} } })
                                         << "\"steps\" must be a list";
        // The braces make an empty array, which passes as a list and is refused for its count,
        // unlike the two rows above.
        QTest::newRow("zero steps") << with(lessonBody(QStringLiteral("t"), {})) << "1 to 50";
        QTest::newRow("51 steps") << with(lessonBody(QStringLiteral("t"), tooMany)) << "1 to 50";
        QTest::newRow("step a text")
            << with(lessonBody(QStringLiteral("t"), { QStringLiteral("alpha") })) << "Step 1";
        // The first step is valid and the second is not. Messages count steps from 1, hence "Step
        // 2", while the ready check reports positions from 0.
        QTest::newRow("unknown kind") << with(
            lessonBody(QStringLiteral("t"),
                       { coursewareStep(),
                         QJsonObject { { QStringLiteral("kind"), QStringLiteral("video") } } }))
                                      << "Step 2: \"kind\"";
        QTest::newRow("model without id") << with(
            lessonBody(QStringLiteral("t"),
                       { QJsonObject { { QStringLiteral("kind"), QStringLiteral("model") } } }))
                                          << "modelId";
        // A model's id is also the name of its folder under model/, and this one would lead out of
        // it.
        QTest::newRow("model id ../x")
            << with(lessonBody(QStringLiteral("t"), { modelStep(QStringLiteral("../x")) }))
            << "modelId";
        QTest::newRow("model id upper case")
            << with(lessonBody(QStringLiteral("t"), { modelStep(QStringLiteral("Alpha")) }))
            << "modelId";
        // "alpha" is a good id of an installed model, so the refusal is about the kind of step,
        // not about the id.
        QTest::newRow("courseware with a model id") << with(
            lessonBody(QStringLiteral("t"),
                       { QJsonObject { { QStringLiteral("kind"), QStringLiteral("courseware") },
                                       { QStringLiteral("modelId"), QStringLiteral("alpha") } } }))
                                                    << "courseware step has no";
        QTest::newRow("note a number") << with(
            lessonBody(QStringLiteral("t"),
                       { QJsonObject { { QStringLiteral("kind"), QStringLiteral("courseware") },
                                       { QStringLiteral("note"), 1 } } }))
                                       << "\"note\"";
        QTest::newRow("note too long") << with(lessonBody(
            QStringLiteral("t"), { modelStep(QStringLiteral("alpha"), QString(1001, u'n')) }))
                                       << "at most 1000";
        // U+0007 is a control character that a note may not hold; the line break stored in the
        // first test shows that not all of them are refused.
        QTest::newRow("note with a control character") << with(lessonBody(
            QStringLiteral("t"), { modelStep(QStringLiteral("alpha"), QStringLiteral("a\u0007")) }))
                                                       << "control";
        QTest::newRow("unknown lesson member")
            << with({ { QStringLiteral("title"), QStringLiteral("t") },
                      { QStringLiteral("steps"), oneStep },
                      { QStringLiteral("owner"), QStringLiteral("me") } })
            << "\"owner\"";
        QTest::newRow("unknown step member") << with(
            lessonBody(QStringLiteral("t"),
                       { QJsonObject { { QStringLiteral("kind"), QStringLiteral("courseware") },
                                       { QStringLiteral("url"), QStringLiteral("x") } } }))
                                             << "\"url\"";
        // The id has the right form, 32 hexadecimal digits, and is refused only because a new
        // lesson brings it. A PUT may repeat the id of its own path.
        QTest::newRow("id chosen by the client")
            << with({ { QStringLiteral("id"), QString(32, u'a') },
                      { QStringLiteral("title"), QStringLiteral("t") },
                      { QStringLiteral("steps"), oneStep } })
            << "chosen by the backend";
    }

    void badLessonsAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, says);
        BackendProcess &b = *m_backend;
        // The raw bytes of the list are compared before and after, so a refused body that was
        // stored even in part, or that reordered the list, would show.
        const QByteArray before = b.get(QStringLiteral("/api/lessons")).body;
        // Sent as raw bytes because some rows are not a JSON object, or not JSON at all.
        const HttpResult r = b.postRaw(QStringLiteral("/api/lessons"), body);
        QCOMPARE(r.status, 400);
        const QString message = r.json[QStringLiteral("message")].toString();
        QVERIFY2(message.contains(says), qPrintable(message));
        QCOMPARE(b.get(QStringLiteral("/api/lessons")).body, before);
    }

    void unreadableLessonsAreKeptAsideNotLost()
    {
        // Uses a process and home of its own, because the file has to be in place before the
        // backend starts. The data folder is made by hand, as this backend has not run yet.
        BackendProcess b;
        QVERIFY(QDir().mkpath(b.dataRoot()));
        const QJsonObject good { { QStringLiteral("id"), QString(32, u'a') },
                                 { QStringLiteral("title"), QStringLiteral("Kept") },
                                 { QStringLiteral("steps"), QJsonArray { coursewareStep() } } };
        // Breaks the rule of 1 to 50 steps, while the lesson before it is valid. One bad entry
        // must not cost the good one.
        const QJsonObject bad { { QStringLiteral("id"), QString(32, u'b') },
                                { QStringLiteral("title"), QStringLiteral("Hand-edited") },
                                { QStringLiteral("steps"), QJsonArray {} } };
        const QByteArray written
            = compact({ { QStringLiteral("lessons"), QJsonArray { good, bad } } });
        QFile file(b.dataRoot() + QStringLiteral("/lessons.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written);
        // Closing flushes the text to disk before the backend is started to read it.
        file.close();
        QVERIFY(b.start());

        const QJsonArray listed = b.get(QStringLiteral("/api/lessons")).json.toArray();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0)[QStringLiteral("title")].toString(), QStringLiteral("Kept"));
        QFile aside(b.dataRoot() + QStringLiteral("/lessons.json.unreadable"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The file set aside is the original byte for byte, with the good lesson in it as well, so
        // the hand-edited one can still be recovered.
        QCOMPARE(aside.readAll(), written);
    }

    void readyCheckNamesMissingDamagedAndOutdatedModels()
    {
        BackendProcess &b = *m_backend;
        // Storing a lesson does not require its models to be installed: "delta" is accepted here
        // and only reported by the ready check. The steps are alpha 0, courseware 1, beta 2, gamma
        // 3, delta 4 and alpha 5.
        const HttpResult made = b.post(
            QStringLiteral("/api/lessons"),
            lessonBody(QStringLiteral("The seasons"),
                       { modelStep(QStringLiteral("alpha")), coursewareStep(),
                         modelStep(QStringLiteral("beta")), modelStep(QStringLiteral("gamma")),
                         modelStep(QStringLiteral("delta")), modelStep(QStringLiteral("alpha")) }));
        QCOMPARE(made.status, 200);
        const QString ready = QStringLiteral("/api/lessons/%1/ready")
                                  .arg(made.json[QStringLiteral("id")].toString());
        // "step" is the position in the lesson's list counted from 0, with courseware steps
        // included, so "delta" as the fifth step is 4.
        const auto problem = [](int step, const QString &id, const QString &reason) {
            return QJsonObject { { QStringLiteral("step"), step },
                                 { QStringLiteral("modelId"), id },
                                 { QStringLiteral("reason"), reason } };
        };

        HttpResult r = b.get(ready);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json[QStringLiteral("ready")].toBool(), false);
        QCOMPARE(r.json[QStringLiteral("problems")].toArray(),
                 QJsonArray { problem(4, QStringLiteral("delta"), QStringLiteral("missing")) });

        // Everything there: ready.
        m_source->addModel(
            QStringLiteral("delta"),
            { { QStringLiteral("index.html"), "<!doctype html><title>delta</title>" } });
        // Copied in while the backend runs; the next check must see it without a restart.
        QVERIFY(install(QStringLiteral("delta")));
        r = b.get(ready);
        QCOMPARE(r.json.toObject(),
                 (QJsonObject { { QStringLiteral("ready"), true },
                                { QStringLiteral("problems"), QJsonArray {} } }));

        // One byte changed in place (same size), one file cut short, one
        // model offered newer by its source, as its last index (now cached) says.
        const QString models = b.dataRoot() + QStringLiteral("/model/");
        QFile changed(models + QStringLiteral("alpha/js/app.js"));
        // ReadWrite keeps the content, where WriteOnly alone would empty the file. With an "x"
        // turned into a "y" and the length still 40000, only a look at the content can tell the
        // difference.
        QVERIFY(changed.open(QIODevice::ReadWrite));
        QVERIFY(changed.seek(20000));
        QCOMPARE(changed.write("y"), 1);
        changed.close();
        QFile cut(models + QStringLiteral("beta/js/app.js"));
        QVERIFY(cut.resize(1000));
        ModelSourceFixture::Options newer;
        newer.version = QStringLiteral("1.1.0");
        // Only the source's copy moves to 1.1.0. The installed "gamma" stays whole, so it must be
        // reported as outdated and not as damaged.
        m_source->addModel(QStringLiteral("gamma"),
                           { { QStringLiteral("index.html"), "<!doctype html><title>γ</title>" } },
                           newer);
        // Has to come before the source is renamed, since this request is what lets the backend
        // learn of version 1.1.0.
        QCOMPARE(b.get(QStringLiteral("/api/remote/models?force=true")).status, 200);
        // The check reads only what is on this machine: the source may go away.
        QVERIFY(QDir(sourceRoot()).rename(sourceRoot(), sourceRoot() + QStringLiteral("-gone")));

        r = b.get(ready);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json[QStringLiteral("ready")].toBool(), false);
        // One entry per step, not per model, in the order of the steps: "alpha" is used twice and
        // so appears at 0 and at 5. "delta" is intact and absent.
        QCOMPARE(r.json[QStringLiteral("problems")].toArray(),
                 (QJsonArray { problem(0, QStringLiteral("alpha"), QStringLiteral("damaged")),
                               problem(2, QStringLiteral("beta"), QStringLiteral("damaged")),
                               problem(3, QStringLiteral("gamma"), QStringLiteral("outdated")),
                               problem(5, QStringLiteral("alpha"), QStringLiteral("damaged")) }));

        // A file of the list gone altogether is damage too.
        QVERIFY(QFile::remove(models + QStringLiteral("delta/index.html")));
        r = b.get(ready);
        // Looks for this one entry only, because the four problems found above are still there.
        QVERIFY(r.json[QStringLiteral("problems")].toArray().contains(
            problem(4, QStringLiteral("delta"), QStringLiteral("damaged"))));
        // Puts the source back where the fixture and the backend's settings expect it.
        QVERIFY(QDir(sourceRoot()).rename(sourceRoot() + QStringLiteral("-gone"), sourceRoot()));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc file is included below because the
// class with Q_OBJECT is defined in this .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestBackendLessons)
#include "test_backend_lessons.moc"
