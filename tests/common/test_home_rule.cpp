/*
 * Checks which folder the program keeps its data in. The rule is tested twice: on facts written by
 * hand, where each row sets the environment, marker, writable and installed values directly, and
 * on real temporary folders, where InstallLayout finds out whether a program folder is installed
 * and HomeRule gathers the rest. The folder tests depend on the process environment, so
 * ORVY_UI_HOME has to be cleared before the root is asked for.
 */
#include "common/home_rule.h"
#include "common/install_layout.h"
#include "support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace orvy;
using OrvyTest::ScopedEnv;

namespace {

// Compared as text in the table test; whether the program folder is writable or installed is
// stated in the facts.
const QString kProgramFolder = QStringLiteral("/opt/orvy/bin");
const QString kUserData = QStringLiteral("/home/teacher/.local/share/Brisvel/ORVY");

// cleanPath() resolves ".." in the text alone: "/p/bin" with "../lib/x" gives "/p/lib/x". The
// folder need not exist yet.
QString installedFolder(const QString &bin, const char *relative)
{
    return QDir::cleanPath(bin + u'/' + QLatin1String(relative));
}

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class HomeRuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the order of precedence: the environment, then the marker, then a writable
    // folder that is not an installation, and the user's folder when none of these applies.
    void chooses_data()
    {
        QTest::addColumn<QString>("environmentHome");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("expected");

        const QString none;
        QTest::newRow("writable copy is portable")
            << none << false << true << false << kProgramFolder;
        QTest::newRow("read-only copy uses the user's folder")
            << none << false << false << false << kUserData;
        QTest::newRow("marker makes a read-only copy portable")
            << none << true << false << false << kProgramFolder;
        // Root can write to /usr/bin: an installation must still keep out of it.
        QTest::newRow("installed copy never writes beside its programs")
            << none << false << true << true << kUserData;
        QTest::newRow("marker makes even an installed copy portable")
            << none << true << true << true << kProgramFolder;
        QTest::newRow("environment wins over everything")
            << QStringLiteral("/srv/class") << true << true << false
            << QStringLiteral("/srv/class");
        QTest::newRow("environment path is cleaned")
            << QStringLiteral("/srv/class/../room/") << false << false << true
            << QStringLiteral("/srv/room");
    }

    void chooses()
    {
        QFETCH(QString, environmentHome);
        QFETCH(bool, marker);
        QFETCH(bool, writable);
        QFETCH(bool, installed);
        QFETCH(QString, expected);
        HomeRule::Facts facts;
        facts.environmentHome = environmentHome;
        facts.programFolder = kProgramFolder;
        facts.hasPortableMarker = marker;
        facts.programFolderWritable = writable;
        facts.installed = installed;
        facts.userDataFolder = kUserData;
        QCOMPARE(HomeRule::rootFor(facts), expected);
    }

    // The facts come from the real folders: a program folder on its own is a
    // build tree or a portable copy; with the private library folder beside it
    // (../lib/<architecture>/orvy) it is an installation, whose parts are then looked up there.
    void readsTheFolders()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString bin = prefix.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        ScopedEnv noHome("ORVY_UI_HOME", std::nullopt);

        const InstallLayout portable(bin);
        QVERIFY(!portable.isInstalled());
        QCOMPARE(portable.libraryFolder(), bin);
        QCOMPARE(portable.helperFolder(), bin);
        QCOMPARE(portable.dataFolder(), bin);
        QCOMPARE(HomeRule::rootFor(portable), bin);

        const QString libraries = installedFolder(bin, ORVY_LIBRARY_DIR_FROM_PROGRAMS);
        // Makes sure the relative path from the build stays inside the temporary folder before
        // mkpath() creates anything there.
        QVERIFY(libraries.startsWith(prefix.path() + u'/'));
        QVERIFY(QDir().mkpath(libraries));
        // Built after the library folder exists, as that is what makes it an installation. The
        // trailing slash must be gone from programFolder().
        const InstallLayout installed(bin + QStringLiteral("/"));
        QVERIFY(installed.isInstalled());
        QCOMPARE(installed.programFolder(), bin);
        QCOMPARE(installed.libraryFolder(), libraries);
        QCOMPARE(installed.helperFolder(), installedFolder(bin, ORVY_HELPER_DIR_FROM_PROGRAMS));
        QCOMPARE(installed.dataFolder(), installedFolder(bin, ORVY_DATA_DIR_FROM_PROGRAMS));
        QCOMPARE(HomeRule::rootFor(installed), HomeRule::userDataFolder());

        QVERIFY(touch(bin + QStringLiteral("/portable")));
        // The same layout object now gives another root, so the marker is looked up at the time of
        // the call and is not part of what the layout remembered.
        QCOMPARE(HomeRule::rootFor(installed), bin);

        ScopedEnv home("ORVY_UI_HOME", QByteArray("/srv/class"));
        QCOMPARE(HomeRule::rootFor(installed), QStringLiteral("/srv/class"));
    }

    void readOnlyProgramFolderUsesTheUserDataFolder()
    {
        // Root passes the permission check, so the folder would still count as writable.
        if (::geteuid() == 0)
            QSKIP("root can write to any folder");
        QTemporaryDir prefix;
        const QString bin = prefix.path() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        ScopedEnv noHome("ORVY_UI_HOME", std::nullopt);
        QCOMPARE(HomeRule::rootFor(InstallLayout(bin)), HomeRule::userDataFolder());
        QVERIFY(QFile::setPermissions(
            bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    void userDataFolderFollowsXdg()
    {
        // By the XDG rules this variable replaces ~/.local/share, so the expected path keeps just
        // the part below it.
        ScopedEnv dataHome("XDG_DATA_HOME", QByteArray("/tmp/xdg-data-of-a-teacher"));
        QCOMPARE(HomeRule::userDataFolder(),
                 QStringLiteral("/tmp/xdg-data-of-a-teacher/Brisvel/ORVY"));
    }
};

QTEST_GUILESS_MAIN(HomeRuleTest)
#include "test_home_rule.moc"
