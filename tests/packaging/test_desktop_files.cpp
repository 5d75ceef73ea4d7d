/*
 * Checks the files that make the program known to a Linux desktop: their syntax by the desktop's
 * own tools, their contents against the build's constants, and their places by a trial
 * installation. Two small readers turn the menu entry and the metainfo into plain values for
 * comparison, and one helper runs external programs and gathers their exit code and output. The
 * application id ties everything together: it names the files, and it is repeated inside them as
 * icon, id and launchable. Paths and the version come from macros set by the build.
 */
#include "desktop_identity.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace orvy;

// The menu entry, the icon and the software-centre metainfo: clean for the
// desktop's own validators, in agreement with the program they describe, and
// installed where the desktop looks for them.
class TestDesktopFiles : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Stays -1 unless the program ended by itself, so a caller testing for 0 also catches a
        // failed start, a timeout and a crash.
        int exitCode = -1;
        QString output;
    };

    static QString sourceFile(const QString &suffix)
    {
        return QStringLiteral(ORVY_DESKTOP_SOURCE_DIR "/") + DesktopIdentity::applicationId()
            + suffix;
    }

    // The metainfo as configured by the build, with the release version filled in.
    static QString configuredMetainfo()
    {
        return QStringLiteral(ORVY_PACKAGING_BINARY_DIR "/") + DesktopIdentity::applicationId()
            + ".metainfo.xml";
    }

    static Run run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        // Findings may go to either stream; merged, they stay in order and a single search covers
        // both.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        Run result;
        // Also false when the program could not be started. The output is then empty.
        if (!process.waitForFinished(120000))
            return result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = QString::fromUtf8(process.readAll());
        return result;
    }

    // The validators come from Debian packages listed for the project; a
    // missing one is a broken set-up, not a reason to pass.
    static QString tool(const QString &name) { return QStandardPaths::findExecutable(name); }

    // Gives the keys of the main group only. An unreadable file gives an empty table, which the
    // caller has to test for.
    static QHash<QString, QString> desktopEntry(const QString &path)
    {
        QHash<QString, QString> keys;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return keys;
        bool inEntry = false;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // Any other group header switches reading off again, so a Name or Exec in an action
            // group can't replace the main one.
            if (line.startsWith(u'['))
                inEntry = line == u"[Desktop Entry]";
            else if (inEntry && line.contains(u'='))
                keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        }
        return keys;
    }

    struct Metainfo
    {
        QString id;
        QString launchable;
        QString binary;
        QStringList releases;
        QStringList screenshots;
        int defaultScreenshots = 0;
        QString error;
    };

    // Reads in a single pass and matches elements by name at any depth. Fields for elements that
    // don't occur stay empty, so the caller's comparisons fail on them. The error is set for an
    // unreadable file as well as for malformed XML.
    static Metainfo readMetainfo(const QString &path)
    {
        Metainfo info;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            info.error = file.errorString();
            return info;
        }
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto name = xml.name();
            if (name == u"id") {
                // Moves the reader on to the closing tag. A child element inside the text would
                // count as an error and end the loop.
                info.id = xml.readElementText();
            } else if (name == u"launchable") {
                info.launchable = xml.readElementText();
            } else if (name == u"binary") {
                info.binary = xml.readElementText();
            } else if (name == u"release") {
                // Every release is collected, not just the newest, so that a stale or doubled
                // entry shows up in the comparison.
                info.releases << xml.attributes().value("version").toString();
            } else if (name == u"screenshot") {
                // Counted, not merely noted, because the caller wants exactly one default.
                if (xml.attributes().value("type") == u"default")
                    ++info.defaultScreenshots;
            } else if (name == u"image") {
                info.screenshots << xml.readElementText();
            }
        }
        // The loop also ends at a syntax error, with whatever was read so far; without this a
        // truncated file could pass for a complete one.
        if (xml.hasError())
            info.error = xml.errorString();
        return info;
    }

private Q_SLOTS:
    void validatorsFindNothing_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("menu entry")
            << "desktop-file-validate"
            << "desktop-file-utils" << QStringList {} << sourceFile(".desktop");
        // Pedantic too: its notes are cheap to keep at zero.
        QTest::newRow("metainfo") << "appstreamcli"
                                  << "appstream"
                                  << QStringList { "validate", "--no-net", "--pedantic" }
                                  << configuredMetainfo();
    }
    void validatorsFindNothing()
    {
        QFETCH(QString, program);
        QFETCH(QString, package);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString path = tool(program);
        // Naming the package turns a missing tool into an instruction for whoever runs the test.
        QVERIFY2(!path.isEmpty(), qPrintable(program + " is missing (Debian: " + package + ")"));
        QVERIFY2(QFile::exists(file), qPrintable(file));
        const Run result = run(path, arguments << file);
        // Not sufficient alone: the tools can exit with 0 and still print warnings or hints, which
        // is why the output is searched as well.
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        // Both tools say every finding on a line of its own that starts with
        // its level or names the file; a clean file gets neither.
        static const QRegularExpression finding(
            QStringLiteral(R"(^(E|W|I|P): |: (error|warning|hint): )"),
            QRegularExpression::MultilineOption);
        // The multiline option lets ^ match at each line start. "W: text" is caught by the first
        // half of the pattern, and "x.desktop: warning: text" by the second.
        QVERIFY2(!finding.match(result.output).hasMatch(), qPrintable(result.output));
    }

    void menuEntryStartsTheProgram()
    {
        const QString path = sourceFile(".desktop");
        const QHash<QString, QString> entry = desktopEntry(path);
        QVERIFY2(!entry.isEmpty(), qPrintable(path));
        // The bare file name, without a folder, so the desktop finds the program through its
        // search path wherever it is installed.
        QCOMPARE(entry.value("Exec"), QStringLiteral(ORVY_UI_FILE_NAME));
        QCOMPARE(entry.value("Icon"), DesktopIdentity::applicationId());
        QCOMPARE(entry.value("Name"), QStringLiteral("Brisvel ORVY"));
        // X11 names the window's class after the application name.
        QCOMPARE(entry.value("StartupWMClass"), QStringLiteral("Brisvel ORVY"));
        // The Icon key holds only a name, so a missing picture would not show in the comparison
        // above.
        QVERIFY(QFile::exists(sourceFile(".svg")));
    }

    void metainfoDescribesThisBuild()
    {
        const Metainfo info = readMetainfo(configuredMetainfo());
        QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
        QCOMPARE(info.id, DesktopIdentity::applicationId());
        QCOMPARE(info.launchable, DesktopIdentity::applicationId() + ".desktop");
        QCOMPARE(info.binary, QStringLiteral(ORVY_UI_FILE_NAME));
        // Compares the whole list, so the version being built must be the one and only release
        // named.
        QCOMPARE(info.releases, QStringList { ORVY_VERSION });
        QCOMPARE(info.defaultScreenshots, 1);

        // Each screenshot is a picture the repository really holds.
        const QString published
            = QStringLiteral("https://raw.githubusercontent.com/brisvel/orvy/main/docs/");
        // Without this an empty list would pass the loop below.
        QVERIFY(!info.screenshots.isEmpty());
        for (const QString &url : info.screenshots) {
            QVERIFY2(url.startsWith(published), qPrintable(url));
            // The part after the common prefix is the path inside the docs folder, so
            // "docs/images/a.png" is looked up as "images/a.png" there. No network is needed.
            const QString local = QStringLiteral(ORVY_DOCS_DIR "/") + url.mid(published.size());
            QVERIFY2(QFile::exists(local), qPrintable(local));
        }
    }

    void installPutsThemWhereTheDesktopLooks()
    {
        // A throwaway prefix, removed when the slot returns. The prefix definition stands before
        // -P in the call below because CMake wants definitions ahead of the script they apply to.
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        // Only this folder's install rules: the programs are not needed here.
        const Run install
            = run(QStringLiteral(ORVY_CMAKE_COMMAND),
                  { "-DCMAKE_INSTALL_PREFIX=" + prefix.path(), "-P",
                    QStringLiteral(ORVY_PACKAGING_BINARY_DIR "/cmake_install.cmake") });
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        const QString id = DesktopIdentity::applicationId();
        // Fixed places under the prefix's share folder, where desktops look for menu entries,
        // themed icons and metainfo. The paths are only put together here; the loop below tests
        // that the files exist.
        const QDir share(prefix.path() + "/share");
        const QString entry = share.filePath("applications/" + id + ".desktop");
        const QString icon = share.filePath("icons/hicolor/scalable/apps/" + id + ".svg");
        const QString metainfo = share.filePath("metainfo/" + id + ".metainfo.xml");
        for (const QString &file : { entry, icon, metainfo })
            QVERIFY2(QFile::exists(file), qPrintable(file + " not installed\n" + install.output));
        // Shows that the configured metainfo was installed, with the version filled in, and not
        // its template.
        QCOMPARE(readMetainfo(metainfo).releases, QStringList { ORVY_VERSION });

        // The installed set as a whole: the metainfo's launchable must find
        // its menu entry beside it.
        const QString appstream = tool("appstreamcli");
        QVERIFY2(!appstream.isEmpty(), "appstreamcli is missing (Debian: appstream)");
        // Unlike the single-file check, this one sees both files at once and can follow the
        // reference between them. The --no-net option keeps it from fetching the screenshots.
        const Run tree = run(appstream, { "validate-tree", "--no-net", prefix.path() });
        QVERIFY2(tree.exitCode == 0, qPrintable(tree.output));
    }
};

// No widgets are involved, so the test needs no display.
QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "test_desktop_files.moc"
