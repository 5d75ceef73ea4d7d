// The teacher gate against a scripted backend.
#include "core/api/api_client.h"
#include "core/teacher_gate.h"
#include "support/scripted_backend.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace orvy;
using OrvyTest::ScriptedReply;

namespace {

// A prompt that types one PIN and ends the question with what it came to.
class TypingPrompt final : public TeacherPinPrompt
{
public:
    explicit TypingPrompt(QString pin)
        : m_pin(std::move(pin))
    {
    }

    QCoro::Task<bool> ask(QString, Check check) override { return typeIn(std::move(check), m_pin); }

private:
    // Its own frame: the prompt goes with the gate while the PIN is tried.
    static QCoro::Task<bool> typeIn(Check check, QString pin)
    {
        auto trying = check(std::move(pin));
        const std::optional<QString> failure = co_await trying;
        co_return !failure;
    }

    QString m_pin;
};

} // namespace

class TestTeacherGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The gate goes (the launcher closing) while the PIN typed into its
    // question is being tried: the question ends without touching the gate,
    // and the refused request is not sent again.
    void goingWhileAPinIsTriedEndsTheQuestion()
    {
        OrvyTest::ScriptedBackend backend;
        backend.server.on(
            "POST", "/api/teacher/unlock",
            ScriptedReply::json(QJsonObject { { "token", "t0k3n" }, { "expiresInSeconds", 600 } }));
        OrvyApi api(backend.server.baseUrl());
        auto gate = std::make_unique<TeacherGate>(api);
        gate->setPrompt(std::make_unique<TypingPrompt>(QStringLiteral("2468")));
        connect(&backend.server, &OrvyTest::ScriptedHttpServer::requestReceived, this,
                [&gate](const OrvyTest::ScriptedRequest &request) {
                    if (request.path == "/api/teacher/unlock")
                        gate.reset();
                });

        auto opening = TeacherGate::open(gate.get(), QStringLiteral("Settings are locked"));
        const auto opened = OrvyTest::runTask(std::move(opening));
        QVERIFY2(opened.succeeded(), qPrintable(opened.failureText()));
        QCOMPARE(*opened.value, false);
        QVERIFY(!gate);
        QCOMPARE(backend.requestsTo("POST", "/api/teacher/unlock"), 1);
    }
};

QTEST_GUILESS_MAIN(TestTeacherGate)
#include "test_teacher_gate.moc"
