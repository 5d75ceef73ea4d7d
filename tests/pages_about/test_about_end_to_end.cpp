// The about page on the real backend: its about record (version, platform,
// the curated contributors of the credits file) shows, the repository opens
// through the backend, and the launcher package is really downloaded from the
// update repository and verified: the sample one succeeds, a corrupted copy
// fails with the checksum message and leaves nothing behind.
#include "core/api/api_client.h"
#include "core/i18n.h"
#include "core/palette.h"
#include "core/shell_controller.h"
#include "pages/about/about_view.h"
#include "pages/about/identity_block.h"
#include "pages/about/people_card.h"
#include "pages/about/person_tile.h"
#include "pages/about/redownload_button.h"
#include "pages/about/redownload_outcome.h"
#include "pages/about/version_card.h"
#include "pages/common/status_switcher.h"
#include "support/backend_process.h"
#include "support/scoped_env.h"
#include "support/task_runner.h"
#include "theme/icons/orvy_icon.h"
#include "widgets/components/orvy_field_row.h"
#include "widgets/components/orvy_pill.h"
#include "widgets/components/orvy_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

// The update repository the build assembles beside the programs.
QString sampleRepository()
{
    // A function and not a constant, because applicationDirPath() needs the application object,
    // which exists only once main has begun.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/samples");
}

// Reads the manifest that the tests take their expected version, package name and sha256 from. A
// file that cannot be opened, or does not hold a JSON object, gives an empty object, so a caller
// should check for that before comparing against its values.
QJsonObject latestLauncher(const QString &repository)
{
    QFile file(repository + QStringLiteral("/launcher/latest.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The real backend with the given update repository, and the page on it.
struct Stage
{
    // The order matters: the settings are written before the backend starts, and the address and
    // token for the environment are taken from the started backend. The variables are set before
    // the controller and the view are made. A QVERIFY in here would leave just the constructor, so
    // a failed start is recorded in `started` instead. The controller and view are then null, and
    // a test must check the flag before it uses the page.
    explicit Stage(const QString &updateRepository, const QProcessEnvironment &extra = {},
                   const QString &language = QStringLiteral("zh-CN"))
    {
        backend.writeSettings(
            QJsonObject { { "updateRepository", QUrl::fromLocalFile(updateRepository).toString() },
                          { "language", language } });
        started = backend.start(extra);
        if (!started)
            return;
        env.push_back(std::make_unique<ScopedEnv>("ORVY_UI_BASE_URL", backend.baseUrl().toUtf8()));
        env.push_back(std::make_unique<ScopedEnv>("ORVY_UI_TOKEN", backend.token()));
        env.push_back(std::make_unique<ScopedEnv>("ORVY_UI_PORT", std::nullopt));
        env.push_back(std::make_unique<ScopedEnv>("ORVY_UI_HOME", backend.home().toUtf8()));
        OrvyApi::resetProcessState();
        controller = std::make_unique<ShellController>();
        view = std::make_unique<AboutView>(controller.get());
        view->resize(1100, 900);
        view->show();
    }

    IdentityBlock *identity() const { return view->versionCard()->identity(); }

    // Presses the button and waits for the outcome row.
    RedownloadOutcome *redownload() const
    {
        // The download runs through the backend while the event loop turns, so the wait is
        // generous at 60 seconds. Running out of time gives null, which is why callers verify the
        // pointer before reading from it.
        QTest::mouseClick(identity()->redownloadButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return identity()->outcome() != nullptr; }, 60000))
            return nullptr;
        return identity()->outcome();
    }

    // The path where the backend keeps a downloaded package, used both to find a good one and to
    // show that a bad one is absent. It needs a manifest with a package name; without one the path
    // is just the directory.
    QString installedPackage(const QJsonObject &latest) const
    {
        return backend.dataRoot() + QStringLiteral("/launcher/")
            + latest.value("package").toString();
    }

    // Members are destroyed in reverse order: the view goes before the controller it was given a
    // raw pointer to, and the backend goes last, after the page that talks to it.
    BackendProcess backend;
    bool started = false;
    // Kept as members so that the variables stay set for the whole test and not just during the
    // constructor.
    std::vector<std::unique_ptr<ScopedEnv>> env;
    std::unique_ptr<ShellController> controller;
    std::unique_ptr<AboutView> view;
};

} // namespace

// Each test builds its own Stage, so settings, downloads and recorded calls do not carry over from
// one to the next.
class TestAboutEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. Language and palette are set through static
    // functions, so without this the English row below would leave its language to the tests after
    // it.
    void init()
    {
        I18n::setLanguage(QStringLiteral("zh-CN"));
        OrvyColors::setDark(true);
    }

    void theRecordShowsAndTheRepositoryOpens()
    {
        Stage stage(sampleRepository());
        QVERIFY2(stage.started, stage.backend.output().constData());
        // Asked of the backend directly, so the expected values come from the same source as the
        // page's and need no update when the version changes.
        const QJsonObject record = stage.backend.get(QStringLiteral("/api/about")).json.toObject();
        QVERIFY(!record.isEmpty());

        // The page loads asynchronously, so this polls until the content shows. Reading the texts
        // earlier would compare a page that is still loading.
        QTRY_COMPARE(stage.view->body()->showing(), PageBody::Content);
        QCOMPARE(stage.identity()->nameText()->text(), record.value("appName").toString());
        QCOMPARE(stage.identity()->versionPill()->label(),
                 "v" + record.value("version").toString());
        // An empty version would pass the comparison above, as both sides would read "v".
        QVERIFY(!record.value("version").toString().isEmpty());
        // Rows are found by position: 0 is the platform, 2 the source language and 3 the frontend.
        // Moving a row on the card means changing these indexes.
        const auto rows = stage.view->versionCard()->detailRows();
        QCOMPARE(rows[0]->valueText()->text(), record.value("platform").toString());
        QVERIFY(!rows[0]->valueText()->text().isEmpty());
        QCOMPARE(rows[2]->valueText()->text(), record.value("sourceLanguage").toString());
        QCOMPARE(rows[3]->valueText()->text(), record.value("frontend").toString());

        // The contributors are the backend's, in its order, with their counts.
        const QJsonArray contributors = record.value("contributors").toArray();
        QVERIFY(!contributors.isEmpty());
        const auto tiles = stage.view->contributorsCard()->tiles();
        // Compared first, so that the loop's index is valid in both lists.
        QCOMPARE(tiles.size(), contributors.size());
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles[i]->nameText()->text(), contributors[i]["name"].toString());
            QCOMPARE(tiles[i]->captionText()->text(),
                     TCount("about.contributions", contributors[i]["contributions"].toInt()));
        }

        // The backend opens the repository (its opener records what it got).
        QTest::mouseClick(stage.identity()->openRepositoryButton(), Qt::LeftButton);
        // The click only starts the request, so the call is waited for before the last one is
        // read.
        QTRY_VERIFY(!stage.backend.recordedCalls().isEmpty());
        QVERIFY2(
            stage.backend.recordedCalls().last().contains(record.value("repository").toString()),
            qPrintable(stage.backend.recordedCalls().last()));
        // The outcome row belongs to the re-download; opening the repository must not bring it up.
        QVERIFY(!stage.identity()->outcome());
    }

    // The contributors are the curated list of the credits file, each name in
    // the page's language, never the authors of the repository's commits.
    void theContributorsAreTheCuratedOnes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");
        // Five entries are written below and three are expected. The captions cover one, several
        // and zero commits, because English needs "1 commit" but "3 commits" and "0 commits".
        QTest::newRow("Chinese") << "zh-CN" << QStringList { "林老师", "Bo Chen", "Ann" }
                                 << QStringList { "1 次提交", "3 次提交", "0 次提交" };
        QTest::newRow("English") << "en" << QStringList { "Ms Lin", "Bo Chen", "Ann" }
                                 << QStringList { "1 commit", "3 commits", "0 commits" };
    }
    void theContributorsAreTheCuratedOnes()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        // This sets the language of the page's own process; the Stage below passes the same one to
        // the backend through its settings. Both are needed, since the captions are worded here
        // while the names come from the backend.
        I18n::setLanguage(language);
        QTemporaryDir dir;
        QFile credits(dir.filePath("about-credits.json"));
        QVERIFY(credits.open(QIODevice::WriteOnly));
        // The first name depends on the language, and " Bo Chen " is trimmed. The third entry has
        // no name and the fourth has one only in French, so both are dropped. Ann has no count and
        // gets 0. What remains is Lin with 1, Bo Chen with 3 and Ann with 0, in file order.
        const QJsonArray curated {
            QJsonObject { { "name", QJsonObject { { "zh-CN", "林老师" }, { "en", "Ms Lin" } } },
                          { "contributions", 1 },
                          { "avatarUrl", "http://127.0.0.1:9/lin.png" } },
            QJsonObject { { "name", " Bo Chen " }, { "contributions", 3 } },
            QJsonObject { { "contributions", 5 } },
            QJsonObject { { "name", QJsonObject { { "fr", "Zoé" } } }, { "contributions", 2 } },
            QJsonObject { { "name", "Ann" } },
        };
        credits.write(QJsonDocument(QJsonObject { { "contributors", curated } }).toJson());
        // Closed before the backend starts: the text may still be in this process's buffer, where
        // another process cannot see it.
        credits.close();
        QProcessEnvironment extra;
        extra.insert("ORVY_BACKEND_ABOUT_CREDITS", credits.fileName());
        Stage stage(sampleRepository(), extra, language);
        QVERIFY2(stage.started, stage.backend.output().constData());

        const QJsonArray contributors
            = stage.backend.get(QStringLiteral("/api/about")).json["contributors"].toArray();
        QCOMPARE(contributors.size(), 3);
        QCOMPARE(contributors[0]["avatarUrl"].toString(), QString("http://127.0.0.1:9/lin.png"));
        // The key must be absent, not present with an empty value.
        QVERIFY(!contributors[1].toObject().contains("avatarUrl"));

        QTRY_COMPARE(stage.view->body()->showing(), PageBody::Content);
        const auto tiles = stage.view->contributorsCard()->tiles();
        QStringList shownNames;
        QStringList shownCaptions;
        // Gathered into lists so that one comparison covers number, order and text.
        for (PersonTile *tile : tiles) {
            shownNames << tile->nameText()->text();
            shownCaptions << tile->captionText()->text();
        }
        QCOMPARE(shownNames, names);
        QCOMPARE(shownCaptions, captions);
        QVERIFY(stage.backend.terminate() == 0);
    }

    // A credits file without contributors (or none at all) lists nobody.
    void noCuratedContributorsListsNobody()
    {
        // The lambda is called on the spot, to fill the environment inside the argument list.
        Stage stage(sampleRepository(), [] {
            QProcessEnvironment extra;
            extra.insert("ORVY_BACKEND_ABOUT_CREDITS", "/nonexistent/about-credits.json");
            return extra;
        }());
        QVERIFY2(stage.started, stage.backend.output().constData());
        // toArray() gives an empty array for a missing key too, so a record without the key would
        // also pass.
        QCOMPARE(stage.backend.get(QStringLiteral("/api/about")).json["contributors"].toArray(),
                 QJsonArray());
        // Needed before the tiles are counted, because a page that has not loaded yet has none to
        // show either.
        QTRY_COMPARE(stage.view->body()->showing(), PageBody::Content);
        QVERIFY(stage.view->contributorsCard()->tiles().isEmpty());
        QVERIFY(stage.backend.terminate() == 0);
    }

    void redownloadFromTheSampleRepositoryIsVerified()
    {
        const QJsonObject latest = latestLauncher(sampleRepository());
        // With an empty manifest the expected version and sha256 below would be empty strings, so
        // the test stops here with a clearer failure.
        QVERIFY(!latest.isEmpty());
        Stage stage(sampleRepository());
        QVERIFY2(stage.started, stage.backend.output().constData());
        QTRY_COMPARE(stage.view->body()->showing(), PageBody::Content);

        RedownloadOutcome *outcome = stage.redownload();
        QVERIFY(outcome);
        QVERIFY2(outcome->isOk(), qPrintable(outcome->messageText()->text()));
        QCOMPARE(outcome->messageText()->text(),
                 T("about.redownloadOk", { latest.value("version").toString() }));
        // The package is on disk and is the one the manifest describes.
        QFile package(stage.installedPackage(latest));
        QVERIFY(package.open(QIODevice::ReadOnly));
        // Hashes the bytes on disk independently of the backend's own check. toHex() writes lower
        // case, so the manifest must do so too.
        QCOMPARE(
            QString::fromLatin1(
                QCryptographicHash::hash(package.readAll(), QCryptographicHash::Sha256).toHex()),
            latest.value("sha256").toString());
        QVERIFY(stage.identity()->redownloadButton()->isEnabled());

        // Again: the backend finds the verified package already there.
        outcome = stage.redownload();
        QVERIFY(outcome && outcome->isOk());
        // The wording is the same as after the first download; the user is not told that the
        // package was already there.
        QCOMPARE(outcome->messageText()->text(),
                 T("about.redownloadOk", { latest.value("version").toString() }));
    }

    void aCorruptedPackageFailsTheChecksum()
    {
        // A copy of the sample update repository whose package has one byte
        // changed: same size, different sha256.
        QTemporaryDir repository;
        // Neither QFile::copy nor open creates directories, so this one must exist first.
        QVERIFY(QDir().mkpath(repository.filePath("launcher")));
        const QJsonObject latest = latestLauncher(sampleRepository());
        const QString name = latest.value("package").toString();
        // The manifest is copied unchanged and so still carries the sha256 of the intact package.
        QVERIFY(QFile::copy(sampleRepository() + "/launcher/latest.json",
                            repository.filePath("launcher/latest.json")));
        QFile original(sampleRepository() + "/launcher/" + name);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        QVERIFY(!bytes.isEmpty());
        // XOR with a nonzero value changes a byte whatever it held: 0x00 becomes 0x5a and 0x5a
        // becomes 0x00. The middle index is valid for any non-empty package; with one byte it is
        // 0.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
        QFile corrupted(repository.filePath("launcher/" + name));
        QVERIFY(corrupted.open(QIODevice::WriteOnly));
        // A short write would change the size as well, and the test would no longer be about the
        // checksum alone.
        QCOMPARE(corrupted.write(bytes), qint64(bytes.size()));
        corrupted.close();

        // Declared after the temporary directory, so the backend is gone before its repository is
        // deleted.
        Stage stage(repository.path());
        QVERIFY2(stage.started, stage.backend.output().constData());
        QTRY_COMPARE(stage.view->body()->showing(), PageBody::Content);

        RedownloadOutcome *outcome = stage.redownload();
        QVERIFY(outcome);
        QVERIFY(!outcome->isOk());
        // Naming sha256 tells this failure from others, such as a package that could not be
        // fetched.
        QVERIFY2(outcome->messageText()->text().contains("sha256"),
                 qPrintable(outcome->messageText()->text()));
        QCOMPARE(outcome->symbol()->name(), QString("error"));
        QCOMPARE(outcome->symbol()->colour(), OrvyColors::danger());
        // Nothing that failed the check was kept.
        QVERIFY(!QFile::exists(stage.installedPackage(latest)));
        // A failure must leave the button usable, so that the user can try again.
        QVERIFY(stage.identity()->redownloadButton()->isEnabled());
    }
};

// The page is made of widgets, so this test needs the full application object and not the core
// one.
QTEST_MAIN(TestAboutEndToEnd)
#include "test_about_end_to_end.moc"
