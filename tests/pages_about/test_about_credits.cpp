// The credits file beside the programs: what each shape of it gives, that a
// broken one gives empty credits instead of a failure, and that the file the
// build ships reads as neutral values in both languages.
#include "core/pages/about_credits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvy;

// Runs AboutCredits::load on files written for the purpose and on the one beside the programs. A
// failed load is not reported separately; it shows as empty text from in().
class TestAboutCredits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // "missing": no file at all
        QTest::addColumn<QStringList>("chinese"); // geography, git, handle
        QTest::addColumn<QStringList>("english");

        // A plain string serves both languages, and the spaces around " Ada Lin " are trimmed.
        QTest::newRow("plain names") << QByteArray(R"({"geographyCredit": " Ada Lin ",
            "gitCredit": "Bo Chen", "gitServiceHandle": "bchen"})")
                                     << QStringList { "Ada Lin", "Bo Chen", "bchen" }
                                     << QStringList { "Ada Lin", "Bo Chen", "bchen" };
        // gitCredit has no English text here, so asking for "en" falls back to the Chinese one
        // instead of giving an empty value.
        QTest::newRow("per language")
            << QByteArray(R"({"geographyCredit": {"zh-CN": "地理顾问", "en": "Geography adviser"},
                "gitCredit": {"zh-CN": "管理员"}, "gitServiceHandle": "admin"})")
            << QStringList { "地理顾问", "管理员", "admin" }
            << QStringList { "Geography adviser", "管理员", "admin" };
        // The fallback works in both directions: the English name serves Chinese and the Chinese
        // handle serves English. A lone "fr" entry serves neither, so gitCredit is empty.
        QTest::newRow("one language only")
            << QByteArray(R"({"geographyCredit": {"en": "Ada Lin"}, "gitCredit": {"fr": "Bo"},
                "gitServiceHandle": {"zh-CN": "bo"}})")
            << QStringList { "Ada Lin", "", "bo" } << QStringList { "Ada Lin", "", "bo" };
        // A wrong type spoils just its own value. In gitCredit the number under "en" is passed
        // over and "Bo" is used for both languages.
        QTest::newRow("wrong types are left empty")
            << QByteArray(R"({"geographyCredit": 7, "gitCredit": {"en": 3, "zh-CN": "Bo"},
                "gitServiceHandle": null})")
            << QStringList { "", "Bo", "" } << QStringList { "", "Bo", "" };
        QTest::newRow("not JSON") << QByteArray("geographyCredit = Ada")
                                  << QStringList { "", "", "" } << QStringList { "", "", "" };
        // This parses as JSON, but the top level is not an object, so there are no keys to read.
        QTest::newRow("an array") << QByteArray(R"(["Ada", "Bo", "bo"])")
                                  << QStringList { "", "", "" } << QStringList { "", "", "" };
        QTest::newRow("empty file")
            << QByteArray() << QStringList { "", "", "" } << QStringList { "", "", "" };
        QTest::newRow("missing") << QByteArray("missing") << QStringList { "", "", "" }
                                 << QStringList { "", "", "" };
    }
    void readsTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, chinese);
        QFETCH(QStringList, english);

        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(AboutCredits::kFileName));
        // For the "missing" row nothing is written, and the path in the new directory names no
        // file. The inner block matters for the other rows: leaving it destroys the QFile, which
        // flushes and closes it before load() reads the path.
        if (content != "missing") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const AboutCredits credits = AboutCredits::load(path);
        // The order must match the columns: geography, git, handle.
        const auto values = [&](const QString &language) {
            return QStringList { credits.geographyCredit.in(language),
                                 credits.gitCredit.in(language),
                                 credits.gitServiceHandle.in(language) };
        };
        QCOMPARE(values("zh-CN"), chinese);
        QCOMPARE(values("en"), english);
    }

    void theShippedFileHasAValueForEverything()
    {
        // The build puts it beside the programs, where this test runs too.
        const QString path = AboutCredits::defaultPath();
        QCOMPARE(QFileInfo(path).dir().absolutePath(),
                 QDir(QCoreApplication::applicationDirPath()).absolutePath());
        // Checked before loading, because a missing file would load as empty credits and the
        // failure below would not name the path.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const AboutCredits credits = AboutCredits::load(path);
        // Only emptiness is tested, so the wording of the shipped file can change without touching
        // this test.
        for (const QString &language : QStringList { "zh-CN", "en" }) {
            QVERIFY(!credits.geographyCredit.in(language).isEmpty());
            QVERIFY(!credits.gitCredit.in(language).isEmpty());
            QVERIFY(!credits.gitServiceHandle.in(language).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestAboutCredits)
#include "test_about_credits.moc"
