// The unlock the launcher keeps: it lasts the shorter of ten minutes and what
// the backend said, is gone once forgotten, and says how long it still lasts.
#include "core/api/teacher_unlock.h"

#include <QtTest>

using namespace orvy;
using namespace std::chrono_literals;

class TestTeacherUnlock : public QObject
{
    Q_OBJECT

    std::chrono::steady_clock::time_point m_now {};

    // The clock handed over reads m_now on each call, so adding to m_now ages an unlock that
    // already exists and no test has to sleep.
    TeacherUnlock unlock()
    {
        return TeacherUnlock([this] { return m_now; });
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so the time one row adds
    // does not reach the next.
    void init() { m_now = std::chrono::steady_clock::time_point {} + 1000s; }

    void expiry_data()
    {
        QTest::addColumn<int>("backendSeconds");
        QTest::addColumn<int>("lastsSeconds");
        QTest::newRow("the backend's ten minutes") << 600 << 600;
        QTest::newRow("a shorter backend token") << 90 << 90;
        QTest::newRow("a longer backend token is cut to ten minutes") << 3600 << 600;
    }
    void expiry()
    {
        QFETCH(int, backendSeconds);
        QFETCH(int, lastsSeconds);
        TeacherUnlock held = unlock();
        QVERIFY(!held.isUnlocked());
        held.accept("token-1", std::chrono::seconds(backendSeconds));
        QCOMPARE(held.token(), std::optional<QString>("token-1"));
        QCOMPARE(held.remaining(), std::chrono::seconds(lastsSeconds));

        // For the 3600 row, cut to 600, this goes 599 seconds on and leaves 1. The second step
        // lands exactly on the end, which already counts as locked.
        m_now += std::chrono::seconds(lastsSeconds) - 1s;
        QVERIFY(held.isUnlocked());
        QCOMPARE(held.remaining(), 1s);
        m_now += 1s;
        QVERIFY(!held.isUnlocked());
        QCOMPARE(held.token(), std::nullopt);
        QCOMPARE(held.remaining(), 0s);
    }

    void forgetAndNothingToKeep()
    {
        TeacherUnlock held = unlock();
        held.accept("token-1", 600s);
        held.forget();
        QVERIFY(!held.isUnlocked());
        held.accept(QString(), 600s);
        QVERIFY(!held.isUnlocked());
        held.accept("token-2", 0s);
        QVERIFY(!held.isUnlocked());
        // A new unlock replaces the old one, with its own time.
        held.accept("token-3", 60s);
        m_now += 30s;
        held.accept("token-4", 60s);
        // Now 75 seconds in: token-3 would have ended at 60, while token-4, accepted at 30, lasts
        // until 90.
        m_now += 45s;
        QCOMPARE(held.token(), std::optional<QString>("token-4"));
    }
};

QTEST_GUILESS_MAIN(TestTeacherUnlock)
#include "test_teacher_unlock.moc"
