// The account rules that need no database: sign-in schedule, colour prices
// and refunds, captchas and the login slow-down.
#include "account_test_support.h"
#include "accounts/account_crypto.h"
#include "accounts/captcha_book.h"
#include "accounts/login_throttle.h"
#include "accounts/sign_in_schedule.h"
#include "accounts/theme_price.h"
#include "fake_account_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvy;
using namespace orvy::backend;

using namespace std::chrono_literals;

namespace {

// Fixed, so the rows below give the same result on whatever day the tests run.
const QDate today(2026, 3, 10);

} // namespace

// Checks the rules directly on their classes, without routes or a database. Slots ending in _data
// fill a table, and Qt Test runs the slot of the same name once for each row. Where time matters,
// the test moves a FakeAccountClock instead of waiting.
class TestAccountRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. If it fails, Qt Test runs none of them, so the hash and
    // token tests do not start without the crypto library ready.
    void initTestCase() { QVERIFY(AccountCrypto::initialise()); }

    void standing_data()
    {
        QTest::addColumn<int>("storedStreak");
        QTest::addColumn<QDate>("lastSignIn");
        QTest::addColumn<int>("consecutiveDays");
        QTest::addColumn<int>("cycleDay");
        QTest::addColumn<bool>("signedToday");
        QTest::addColumn<int>("nextReward");

        QTest::newRow("never signed") << 0 << QDate() << 0 << 1 << false << 10;
        // nextReward belongs to the sign-in still to come: with day 1 done today it is the 11 of
        // day 2, while cycleDay stays at 1.
        QTest::newRow("first day done") << 1 << today << 1 << 1 << true << 11;
        // Signed yesterday but not yet today: the streak of 4 stands, and the day on offer is 5,
        // worth 10 + 4 = 14.
        QTest::newRow("yesterday keeps streak") << 4 << today.addDays(-1) << 4 << 5 << false << 14;
        // The stored 9 is ignored once a whole day lies between, so a stored streak means nothing
        // without its date.
        QTest::newRow("missed a day resets") << 9 << today.addDays(-2) << 0 << 1 << false << 10;
        QTest::newRow("day 30 done, next starts cycle") << 30 << today << 30 << 30 << true << 10;
        // The streak goes on counting past the cycle: 30 days are done, and the next one is 30 %
        // 30 + 1 = 1, worth 10 again.
        QTest::newRow("day 31 of streak is cycle day 1")
            << 30 << today.addDays(-1) << 30 << 1 << false << 10;
        QTest::newRow("day 29 done") << 29 << today << 29 << 29 << true << 39;
        // 31 days done makes this the 32nd: 31 % 30 + 1 = 2, worth 11.
        QTest::newRow("second cycle day 2") << 31 << today.addDays(-1) << 31 << 2 << false << 11;
        // A last sign-in later than today counts as today's, so turning the clock back neither
        // breaks the streak nor earns a second reward.
        QTest::newRow("clock turned back counts as signed")
            << 3 << today.addDays(2) << 3 << 3 << true << 13;
    }

    void standing()
    {
        QFETCH(int, storedStreak);
        QFETCH(QDate, lastSignIn);
        const SignInSchedule::Standing s
            = SignInSchedule::standing(storedStreak, lastSignIn, today);
        QTEST(s.consecutiveDays, "consecutiveDays");
        QTEST(s.cycleDay, "cycleDay");
        QTEST(s.signedToday, "signedToday");
        QTEST(s.nextReward, "nextReward");
    }

    void rewardGrowsThroughTheCycle()
    {
        QCOMPARE(SignInSchedule::rewardForCycleDay(1), 10);
        // One more point per day, 29 steps from 10, which is how day 30 comes to 39.
        for (int day = 2; day <= SignInSchedule::cycleDays; ++day)
            QCOMPARE(SignInSchedule::rewardForCycleDay(day),
                     SignInSchedule::rewardForCycleDay(day - 1) + 1);
        QCOMPARE(SignInSchedule::rewardForCycleDay(30), 39);
    }

    void normaliseColor_data()
    {
        QTest::addColumn<QString>("text");
        // Valid text comes out as six upper-case digits without the hash; nothing else is trimmed
        // or repaired.
        QTest::addColumn<QString>("expected"); // empty: refused

        QTest::newRow("plain upper") << "E74C3C"
                                     << "E74C3C";
        QTest::newRow("hash lower") << "#4a90d9"
                                    << "4A90D9";
        QTest::newRow("mixed") << "#aBc123"
                               << "ABC123";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("lone hash") << "#"
                                   << "";
        QTest::newRow("five digits") << "12345"
                                     << "";
        QTest::newRow("seven digits") << "#1234567"
                                      << "";
        QTest::newRow("not hex") << "GGGGGG"
                                 << "";
        QTest::newRow("two hashes") << "##123456"
                                    << "";
        QTest::newRow("trailing space") << "123456 "
                                        << "";
        // A pattern ending in $ would let this one through, since $ also matches before a final
        // newline.
        QTest::newRow("trailing newline") << "123456\n"
                                          << "";
        QTest::newRow("sql") << "'; DROP TABLE users;--"
                             << "";
        QTest::newRow("sign") << "+12345"
                              << "";
        // These are digits to Unicode, so a check such as QChar::isDigit would accept them; only
        // the ASCII ones count here.
        QTest::newRow("full-width digits") << QString::fromUtf8("１２３４５６") << "";
    }

    void normaliseColor()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QString> normalised = ThemePrice::normalise(text);
        // A refusal is an empty optional. It is turned into an empty string to fit the table,
        // where a null and an empty QString compare equal.
        QCOMPARE(normalised.value_or(QString()), expected);
    }

    void priceOf_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("price");
        QTest::newRow("free blue") << "4A90D9" << 0;
        for (const char *preset :
             { "E74C3C", "27AE60", "9B59B6", "F39C12", "1ABC9C", "E91E63", "2C3E50" })
            QTest::newRow(preset) << QString::fromLatin1(preset) << 50;
        QTest::newRow("custom") << "123456" << 150;
        // One digit away from the preset E74C3C: a preset has to match exactly, or the custom
        // price applies.
        QTest::newRow("near a preset") << "E74C3D" << 150;
    }

    void priceOf()
    {
        QFETCH(QString, color);
        QTEST(ThemePrice::priceOf(color), "price");
    }

    void refund_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("secondsLeft");
        QTest::newRow("just bought") << qint64(0) << qint64(3600);
        QTest::newRow("ten minutes") << qint64(600'000) << qint64(3000);
        // 999 ms of the hour are left. Rounding up shows 1, so 0 appears only when the window is
        // really over.
        QTest::newRow("part second rounds up") << qint64(3'599'001) << qint64(1);
        QTest::newRow("hour over") << qint64(3'600'000) << qint64(0);
        QTest::newRow("long ago") << qint64(86'400'000) << qint64(0);
        // A purchase dated after now is held at the full hour instead of showing more than 3600
        // seconds.
        QTest::newRow("future purchase") << qint64(-50'000) << qint64(3600);
    }

    void refund()
    {
        QFETCH(qint64, elapsedMs);
        QTEST(ThemePrice::refundSecondsLeft(elapsedMs), "secondsLeft");
        // Four fifths of the price come back: 50 gives 40 and 150 gives 120. These do not depend
        // on the row and are simply checked again with each one.
        QCOMPARE(ThemePrice::refundOf(50), 40);
        QCOMPARE(ThemePrice::refundOf(150), 120);
        QCOMPARE(ThemePrice::refundOf(0), 0);
    }

    void captchaIsSpentByEveryAttempt_data()
    {
        QTest::addColumn<bool>("firstRight");
        QTest::newRow("right first") << true;
        QTest::newRow("wrong first") << false;
    }

    void captchaIsSpentByEveryAttempt()
    {
        QFETCH(bool, firstRight);
        FakeAccountClock clock(QDateTime(today, QTime(9, 0)));
        CaptchaBook book(clock);
        const CaptchaQuestion question = book.issue();
        const int answer = solveCaptcha(question.question);
        // solveCaptcha answers -1 for a question it cannot read, so a changed question format
        // fails here with its text shown.
        QVERIFY2(answer >= 0, qPrintable(question.question));
        QCOMPARE(book.spend(question.id, QString::number(firstRight ? answer : answer + 1)),
                 firstRight ? CaptchaBook::Outcome::Matched : CaptchaBook::Outcome::Wrong);
        // The right answer no longer helps, even after a wrong first try: spending removes the
        // question whatever the outcome, so nobody gets a second guess at it.
        QCOMPARE(book.spend(question.id, QString::number(answer)), CaptchaBook::Outcome::Unknown);
        QCOMPARE(book.outstanding(), 0);
    }

    void captchaExpires()
    {
        FakeAccountClock clock(QDateTime(today, QTime(9, 0)));
        CaptchaBook book(clock, 5min);
        // Both are issued at the same moment and so expire together; one is spent just before the
        // limit and the other right on it.
        const CaptchaQuestion fresh = book.issue();
        const CaptchaQuestion stale = book.issue();
        QVERIFY(fresh.id != stale.id);
        clock.advanceSeconds(299);
        // 299 of 300 seconds have passed, so the question still counts. The spaces around the
        // number check that the answer is trimmed.
        QCOMPARE(book.spend(fresh.id, QStringLiteral(" %1 ").arg(solveCaptcha(fresh.question))),
                 CaptchaBook::Outcome::Matched);
        clock.advanceSeconds(1);
        // At exactly 300 seconds the question is gone, and the outcome is the same as for an id
        // that was never issued.
        QCOMPARE(book.spend(stale.id, QString::number(solveCaptcha(stale.question))),
                 CaptchaBook::Outcome::Unknown);
        QCOMPARE(book.spend(QStringLiteral("no-such-id"), QStringLiteral("1")),
                 CaptchaBook::Outcome::Unknown);
    }

    void captchaBookStaysBounded()
    {
        FakeAccountClock clock(QDateTime(today, QTime(9, 0)));
        CaptchaBook book(clock, 5min, 10);
        const CaptchaQuestion first = book.issue();
        // 26 questions are issued within 25 seconds, far inside the five minutes, so only the
        // limit of 10 can have removed any.
        for (int i = 0; i < 25; ++i) {
            clock.advanceSeconds(1);
            book.issue();
        }
        QCOMPARE(book.outstanding(), 10);
        // The oldest made room for the newer ones.
        QCOMPARE(book.spend(first.id, QString::number(solveCaptcha(first.question))),
                 CaptchaBook::Outcome::Unknown);
    }

    void throttleDelays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("1st") << 1 << 0;
        QTest::newRow("2nd") << 2 << 0;
        // The first two failures are free. From the third on the delay doubles: 250, 500, 1000,
        // 2000, then 4000 for the seventh.
        QTest::newRow("3rd") << 3 << 250;
        QTest::newRow("4th") << 4 << 500;
        QTest::newRow("5th") << 5 << 1000;
        // Plain doubling would give 250 * 32 = 8000 here; the cap holds it at 4000.
        QTest::newRow("8th") << 8 << 4000;
        // Doubling a hundred times would overflow an integer, so the cap has to take hold before
        // the number gets that far.
        QTest::newRow("100th stays capped") << 100 << 4000;
    }

    void throttleDelays()
    {
        QFETCH(int, failures);
        QFETCH(int, delayMs);
        QCOMPARE(LoginThrottle::delayForFailure(failures, LoginThrottlePolicy()),
                 std::chrono::milliseconds(delayMs));
    }

    void throttleLocksAndForgets()
    {
        FakeAccountClock clock(QDateTime(today, QTime(9, 0)));
        LoginThrottle throttle(clock);
        const QString name = QStringLiteral("alice");
        for (int i = 0; i < 4; ++i)
            throttle.recordAttempt(name);
        QCOMPARE(throttle.lockedForSeconds(name), 0);
        // The fifth attempt locks the name for 300 seconds; the four before it did not.
        throttle.recordAttempt(name);
        QCOMPARE(throttle.lockedForSeconds(name), 300);
        QCOMPARE(throttle.lockedForSeconds(QStringLiteral("bob")), 0);
        clock.advanceSeconds(299);
        // The lock is measured on the account clock, so moving the fake one is enough to run it
        // down.
        QCOMPARE(throttle.lockedForSeconds(name), 1);
        clock.advanceSeconds(1);
        QCOMPARE(throttle.lockedForSeconds(name), 0);
        // One more failure after the window locks again at once.
        throttle.recordAttempt(name);
        // The end of the lock does not reset the count: a single failure brings back the full 300
        // seconds.
        QCOMPARE(throttle.lockedForSeconds(name), 300);
        // Long quiet: the count starts over.
        clock.advanceSeconds(15 * 60);
        // 0 ms is the answer to a first failure, which shows that the old count was dropped and
        // not merely lowered.
        QCOMPARE(throttle.recordAttempt(name), 0ms);
        QCOMPARE(throttle.lockedForSeconds(name), 0);
        // A success clears it.
        for (int i = 0; i < 4; ++i)
            throttle.recordAttempt(name);
        // The failure above and the four from the loop make five. Without this call the next
        // attempt would be the sixth and would be held back.
        throttle.recordSuccess(name);
        QCOMPARE(throttle.recordAttempt(name), 0ms);
    }

    void passwordHashRoundTrip()
    {
        // Characters outside ASCII, so the check covers multi-byte UTF-8 and not just plain
        // letters.
        const QByteArray password = QByteArrayLiteral("pässwörd 密码");
        // The lowest cost keeps the test quick; the cost does not change what is checked here.
        const QByteArray hash
            = AccountCrypto::hashPassword(password, AccountCrypto::HashCost::minimum());
        QVERIFY(hash.startsWith("$argon2id$"));
        QVERIFY(!hash.contains(password));
        QVERIFY(AccountCrypto::verifyPassword(hash, password));
        // A trailing space makes another password: nothing is trimmed before hashing.
        QVERIFY(!AccountCrypto::verifyPassword(hash, password + ' '));
        // A missing or unreadable hash is answered with false, so a damaged record refuses the
        // login instead of letting it in.
        QVERIFY(!AccountCrypto::verifyPassword(QByteArray(), password));
        QVERIFY(!AccountCrypto::verifyPassword(QByteArrayLiteral("garbage"), password));
    }

    void offsetClockFollowsItsFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::newRow("no file") << QByteArray() << qint64(0);
        QTest::newRow("one day ahead") << QByteArray("86400\n") << qint64(86400);
        QTest::newRow("back an hour") << QByteArray("-3600") << qint64(-3600);
        QTest::newRow("not a number") << QByteArray("tomorrow") << qint64(0);
        // Empty but not null, so unlike "no file" this row creates a file with nothing in it.
        QTest::newRow("empty") << QByteArray("") << qint64(0);
    }

    void offsetClockFollowsItsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, offsetSeconds);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("offset"));
        // The file object lives in this block alone: leaving it closes the file, so the content is
        // written out before the clock reads it.
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        qputenv(accountClockOffsetVariable, path.toUtf8());
        const std::unique_ptr<AccountClock> clock = makeAccountClockFromEnvironment();
        // Unset before now() is called: the clock has to remember the path from its creation, and
        // later tests must not inherit the variable.
        qunsetenv(accountClockOffsetVariable);
        // The real time moves during the test, so the shifted time is checked against readings
        // taken on both sides of it.
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime shifted = clock->now();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(shifted >= before.addSecs(offsetSeconds));
        QVERIFY(shifted <= after.addSecs(offsetSeconds));
    }

    void clockIsTheSystemsUnlessAFileIsNamed()
    {
        qunsetenv(accountClockOffsetVariable);
        // The cast gives null for another kind of clock. The temporary pointer lives until the end
        // of the statement, so the object is still there when cast.
        QVERIFY(dynamic_cast<SystemAccountClock *>(makeAccountClockFromEnvironment().get()));
        // A variable that is set but empty counts as not set.
        qputenv(accountClockOffsetVariable, QByteArray());
        QVERIFY(dynamic_cast<SystemAccountClock *>(makeAccountClockFromEnvironment().get()));
        qputenv(accountClockOffsetVariable, QByteArray("/nonexistent/offset"));
        // The file need not exist when the clock is made; until it does, the offset is 0, as the
        // "no file" row above shows.
        QVERIFY(dynamic_cast<OffsetFileAccountClock *>(makeAccountClockFromEnvironment().get()));
        qunsetenv(accountClockOffsetVariable);
    }

    void tokensAreRandomAndDigested()
    {
        const QByteArray a = AccountCrypto::newSessionToken();
        const QByteArray b = AccountCrypto::newSessionToken();
        QVERIFY(a != b);
        QCOMPARE(a.size(), 43);
        // The same token has to give the same digest, or a token sent later could not be matched
        // with a stored one.
        QCOMPARE(AccountCrypto::tokenDigest(a), AccountCrypto::tokenDigest(a));
        QVERIFY(AccountCrypto::tokenDigest(a) != AccountCrypto::tokenDigest(b));
        // The digest must not carry the token inside it, or storing the digest would give the
        // token away.
        QVERIFY(!AccountCrypto::tokenDigest(a).contains(a));
    }
};

QTEST_GUILESS_MAIN(TestAccountRules)
#include "test_account_rules.moc"
