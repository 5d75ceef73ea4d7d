#include "core/teacher_gate.h"

#include "core/api/api_client.h"
#include "core/pages/failure_text.h"
#include "core/while_alive.h"

#include <qcoro/qcorosignal.h>

namespace orvy {

TeacherGate::TeacherGate(OrvyApi &api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

TeacherGate::~TeacherGate()
{
    // Whoever waits for the open question must not wait forever.
    if (m_asking)
        Q_EMIT answered(false);
}

void TeacherGate::setPrompt(std::unique_ptr<TeacherPinPrompt> prompt)
{
    m_prompt = std::move(prompt);
}

QCoro::Task<bool> TeacherGate::open(QPointer<TeacherGate> gate, QString reason)
{
    if (!gate)
        co_return false;
    auto asking = gate->ask(std::move(reason));
    co_return co_await asking;
}

QCoro::Task<bool> TeacherGate::ask(QString reason)
{
    if (m_asking) {
        // One question at a time; its answer serves every request waiting.
        co_return co_await qCoro(this, &TeacherGate::answered);
    }
    if (!m_prompt)
        co_return false;
    m_asking = true;
    // The prompt may try a PIN after the gate has gone; it then reaches none.
    auto check = [gate = QPointer<TeacherGate>(this)](QString pin) {
        return tryPinOn(gate, std::move(pin));
    };
    auto asking = whileAlive(this, m_prompt->ask(std::move(reason), std::move(check)));
    const auto unlocked = co_await asking;
    if (!unlocked)
        co_return false;
    m_asking = false;
    Q_EMIT answered(*unlocked);
    co_return *unlocked;
}

QCoro::Task<std::optional<QString>> TeacherGate::tryPinOn(QPointer<TeacherGate> gate, QString pin)
{
    if (!gate)
        co_return QStringLiteral("?");
    auto trying = gate->tryPin(std::move(pin));
    co_return co_await trying;
}

QCoro::Task<std::optional<QString>> TeacherGate::tryPin(QString pin)
{
    std::optional<QString> failure;
    try {
        auto unlocking = whileAlive(this, m_api.unlockTeacher(std::move(pin)));
        if (!co_await unlocking)
            co_return failure; // the gate has gone, and its question with it
    } catch (const ApiException &refused) {
        // No PIN is set any more: the lock it asked about is open.
        if (refused.statusCode() != 409)
            failure = refused.message();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!failure)
        Q_EMIT unlockChanged();
    co_return failure;
}

} // namespace orvy
