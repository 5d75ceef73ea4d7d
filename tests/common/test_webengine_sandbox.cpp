// The browser engine's sandbox is switched off for root only, and a setting
// already in the environment is left as it is.
#include "common/webengine_sandbox.h"
#include "support/scoped_env.h"

#include <QtTest>

#include <unistd.h>

using namespace orvy;
using OrvyTest::ScopedEnv;

class TestWebEngineSandbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected value depends on who runs the test: with the variable unset, root gets "1" and
    // other users still find it unset. The "0" row holds for both, so a value is not overwritten
    // even for root.
    void sandboxOffOnlyForRoot_data()
    {
        const bool root = ::geteuid() == 0;
        QTest::addColumn<std::optional<QByteArray>>("before");
        QTest::addColumn<std::optional<QByteArray>>("after");
        QTest::newRow("unset") << std::optional<QByteArray>()
                               << (root ? std::optional(QByteArray("1"))
                                        : std::optional<QByteArray>());
        QTest::newRow("set by the user")
            << std::optional(QByteArray("0")) << std::optional(QByteArray("0"));
    }
    void sandboxOffOnlyForRoot()
    {
        QFETCH(std::optional<QByteArray>, before);
        QFETCH(std::optional<QByteArray>, after);
        ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", before);
        relaxWebEngineSandboxForRoot();
        // qgetenv() returns an empty array both for an unset variable and for an empty one. Asking
        // first whether it is set keeps the two apart, so "left unset" can be compared as nullopt.
        const std::optional<QByteArray> now
            = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
            ? std::optional(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"))
            : std::nullopt;
        QCOMPARE(now, after);
    }
};

QTEST_GUILESS_MAIN(TestWebEngineSandbox)
#include "test_webengine_sandbox.moc"
