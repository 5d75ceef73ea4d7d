/*
 * Exercises the method channel without any window, through its two ends: a caller awaiting a reply
 * and a handler holding the function that gives it. The tests vary when that function is called:
 * at once, later in another order, twice, or after the channel has been destroyed. Each call runs
 * in a small coroutine that stores its reply in a shared slot, so a test can start several calls
 * and look at their results separately. Tests that wait for replies keep the event loop turning,
 * so that suspended callers can resume.
 */
#include "host_api/method_channel.h"
#include "support/task_runner.h"

#include <QtTest>

#include <map>
#include <memory>
#include <vector>

using namespace orvy;

using Kind = OrvyMethodReply::Kind;

// One call's task and where its reply lands, so several calls can be in
// flight at once and checked one by one afterwards.
struct CallSlot
{
    // Empty while the call is waiting, which keeps "no reply yet" apart from a reply without a
    // value.
    std::optional<OrvyMethodReply> reply;
};

// Both parameters are taken by value because they must live in the coroutine's frame: the caller's
// temporaries are gone long before the awaited call resumes. References here would dangle.
QCoro::Task<> collect(QCoro::Task<OrvyMethodReply> call, std::shared_ptr<CallSlot> slot)
{
    slot->reply = co_await call;
}

// The channel on its own: calls that overlap each get their own reply.
class TestMethodChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overlappingCallsEachGetTheirOwnReply_data()
    {
        QTest::addColumn<QList<int>>("answerOrder");
        QTest::newRow("in order") << QList<int> { 0, 1, 2 };
        // An order other than that of the calls tells replies matched by call from replies handed
        // out first come, first served.
        QTest::newRow("last first") << QList<int> { 2, 1, 0 };
        QTest::newRow("middle first") << QList<int> { 1, 2, 0 };
    }
    void overlappingCallsEachGetTheirOwnReply()
    {
        QFETCH(QList<int>, answerOrder);
        OrvyMethodChannel channel(QStringLiteral("orvy/test"));
        std::map<QString, OrvyMethodChannel::Respond> waiting;
        channel.setMethodCallHandler([&waiting](const QString &method, const QVariant &,
                                                OrvyMethodChannel::Respond respond) {
            // Keeping the function instead of calling it leaves the call open, and the method name
            // serves as the key for answering it later.
            waiting[method] = std::move(respond);
        });

        const QStringList methods = { "first", "second", "third" };
        std::vector<std::shared_ptr<CallSlot>> callSlots;
        std::vector<QCoro::Task<>> calls;
        for (const QString &method : methods) {
            callSlots.push_back(std::make_shared<CallSlot>());
            // The task is kept in the vector and not awaited, so the loop goes on to the next call
            // while this one is still open.
            calls.push_back(collect(channel.invokeMethod(method), callSlots.back()));
        }
        // All three must have reached the handler before the first answer, or the calls would not
        // overlap.
        QTRY_COMPARE(waiting.size(), size_t(3));

        for (int index : answerOrder) {
            const QString method = methods.at(index);
            waiting.at(method)(OrvyMethodReply::success(method + QStringLiteral(" done")));
            // Let the answered call wake before the next answer, as a second
            // click arriving while the first is answered would.
            QTRY_VERIFY(callSlots.at(index)->reply.has_value());
        }
        // Checked once more after all the answers: a later one must not have overwritten an
        // earlier caller's reply.
        for (int i = 0; i < methods.size(); ++i) {
            QCOMPARE(int(callSlots.at(i)->reply->kind), int(Kind::Success));
            QCOMPARE(callSlots.at(i)->reply->value,
                     QVariant(methods.at(i) + QStringLiteral(" done")));
        }
        QCOMPARE(channel.pendingCalls(), 0);
    }

    void manyCallsAnsweredAtOnce()
    {
        OrvyMethodChannel channel(QStringLiteral("orvy/test"));
        channel.setMethodCallHandler([](const QString &method, const QVariant &arguments,
                                        OrvyMethodChannel::Respond respond) {
            // Answers before the handler returns, so the reply can be ready before the caller has
            // started to wait for it. The index in the value, "echo0" to "echo49", shows up any
            // mix-up between calls.
            respond(OrvyMethodReply::success(method + arguments.toString()));
        });
        std::vector<std::shared_ptr<CallSlot>> callSlots;
        std::vector<QCoro::Task<>> calls;
        for (int i = 0; i < 50; ++i) {
            callSlots.push_back(std::make_shared<CallSlot>());
            calls.push_back(
                collect(channel.invokeMethod(QStringLiteral("echo"), QString::number(i)),
                        callSlots.back()));
        }
        QTRY_COMPARE(channel.pendingCalls(), 0);
        for (int i = 0; i < 50; ++i) {
            // No pending calls means that the channel has finished with them, not that each caller
            // has resumed, so each slot is awaited as well.
            QTRY_VERIFY(callSlots.at(i)->reply.has_value());
            QCOMPARE(callSlots.at(i)->reply->value,
                     QVariant(QStringLiteral("echo") + QString::number(i)));
        }
    }

    void aSecondAnswerIsIgnored()
    {
        OrvyMethodChannel channel(QStringLiteral("orvy/test"));
        channel.setMethodCallHandler(
            [](const QString &, const QVariant &, OrvyMethodChannel::Respond respond) {
                // The first answer wins: the caller gets 1, and the later error neither replaces
                // it nor upsets the count of pending calls.
                respond(OrvyMethodReply::success(1));
                respond(OrvyMethodReply::error(QStringLiteral("late")));
            });
        const auto first = OrvyTest::runTask(channel.invokeMethod(QStringLiteral("a")));
        QVERIFY2(first.succeeded(), qPrintable(first.failureText()));
        QCOMPARE(int(first.value->kind), int(Kind::Success));
        QCOMPARE(first.value->value, QVariant(1));
        QCOMPARE(channel.pendingCalls(), 0);
    }

    void withoutAHandlerACallIsNotImplemented()
    {
        OrvyMethodChannel channel(QStringLiteral("orvy/test"));
        // The call must end by itself here; with no handler to answer it, a caller left waiting
        // would hang.
        const auto result = OrvyTest::runTask(channel.invokeMethod(QStringLiteral("a")));
        QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
        QCOMPARE(int(result.value->kind), int(Kind::NotImplemented));
    }

    void callsWaitingWhenTheChannelGoesEndAsNotImplemented()
    {
        auto channel = std::make_unique<OrvyMethodChannel>(QStringLiteral("orvy/test"));
        OrvyMethodChannel::Respond kept;
        channel->setMethodCallHandler(
            [&kept](const QString &, const QVariant &, OrvyMethodChannel::Respond respond) {
                // Copied out so that it outlives both the handler and the channel.
                kept = respond;
            });
        auto slot = std::make_shared<CallSlot>();
        auto call = collect(channel->invokeMethod(QStringLiteral("a")), slot);
        // Makes sure that the call is really open when the channel goes; destroyed any earlier,
        // the test would cover a different case.
        QTRY_VERIFY(kept);
        // Destruction has to answer what is still waiting, otherwise the suspended caller would
        // never resume.
        channel.reset();
        QTRY_VERIFY(slot->reply.has_value());
        QCOMPARE(int(slot->reply->kind), int(Kind::NotImplemented));
        // Answering after the channel has gone touches nothing.
        kept(OrvyMethodReply::success());
    }
};

QTEST_GUILESS_MAIN(TestMethodChannel)
#include "test_method_channel.moc"
