/*
 * Checks PIN input locally, sends it through the shared API and mirrors the answer for the
 * settings page. `m_status` is the last status read; it decides whether setPin() sets or changes,
 * and refresh() is the one place that replaces it. setPin() and removePin() share `m_busy`, so a
 * second request is dropped while one runs, and both reread the status after success. open() comes
 * first, since it starts the first read.
 */
#include "core/pages/teacher_pin_state.h"

#include "core/i18n.h"
#include "core/teacher_gate.h"

#include <QRegularExpression>

namespace orvy {

TeacherPinState::TeacherPinState(ShellController *controller, QObject *parent)
    : PageState(controller, parent)
{
}

bool TeacherPinState::isWellFormedPin(const QString &pin)
{
    // anchoredPattern() makes the whole text match, so "12345x" fails although it contains five
    // digits.
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4,12}")));
    return digits.match(pin).hasMatch();
}

bool TeacherPinState::unlockedHere() const
{
    // An unlock counts only while the last status read reports a PIN.
    return pinSet() && api().teacherUnlock().isUnlocked();
}

QString TeacherPinState::statusText() const
{
    if (!m_status)
        return T(QStringLiteral("common.loading"));
    if (!m_status->pinSet)
        return T(QStringLiteral("teacher.statusNone"));
    QString text = T(QStringLiteral("teacher.statusSet"));
    if (unlockedHere()) {
        // Rounded up, so 61 seconds left reads as 2 minutes and the last seconds still count as 1.
        const auto left
            = std::chrono::ceil<std::chrono::minutes>(api().teacherUnlock().remaining());
        text += QLatin1Char(' ') + TCount(QStringLiteral("teacher.statusUnlocked"), left.count());
    }
    return text;
}

void TeacherPinState::open()
{
    connect(&controller()->teacherGate(), &TeacherGate::unlockChanged, this,
            &TeacherPinState::refresh);
    refresh();
}

QCoro::Task<> TeacherPinState::refresh()
{
    auto reading = runWithNotice(api().teacherStatus());
    const auto status = co_await reading;
    // A failed read keeps the previous status and emits no changed() here.
    if (!status)
        co_return;
    m_status = *status;
    Q_EMIT changed();
}

QCoro::Task<bool> TeacherPinState::setPin(QString pin, QString currentPin)
{
    if (m_busy)
        co_return false;
    // Taken once, so the check below and the request agree on whether this is a change.
    const bool changing = pinSet();
    if (!isWellFormedPin(pin))
        m_fieldError = T(QStringLiteral("teacher.badPin"));
    else if (changing && currentPin.isEmpty())
        m_fieldError = T(QStringLiteral("teacher.needCurrent"));
    else
        m_fieldError.reset();
    if (m_fieldError) {
        Q_EMIT changed();
        co_return false;
    }
    m_busy = true;
    setNotice(std::nullopt);
    // Runs on failure, before the empty result ends the coroutine, so it has to release `m_busy`.
    // The text goes under the PIN fields here; removePin() puts its failure in the notice.
    auto failed = [this](const QString &failure) {
        m_busy = false;
        m_fieldError = failure;
        Q_EMIT changed();
    };
    auto saving = run(
        api().setTeacherPin(pin, changing ? std::optional<QString>(currentPin) : std::nullopt),
        failed);
    const auto message = co_await saving;
    if (!message)
        co_return false;
    m_busy = false;
    setNotice(*message);
    // Without this reread pinSet() would keep its old answer, and a following call would wrongly
    // be treated as setting or changing.
    auto reading = refresh();
    co_await reading;
    co_return true;
}

QCoro::Task<> TeacherPinState::removePin()
{
    if (m_busy)
        co_return;
    m_busy = true;
    m_fieldError.reset();
    setNotice(std::nullopt);
    auto failed = [this](const QString &failure) {
        m_busy = false;
        setFailureNotice(failure);
    };
    auto removing = run(api().removeTeacherPin(), failed);
    const auto message = co_await removing;
    if (!message)
        co_return;
    m_busy = false;
    setNotice(*message);
    auto reading = refresh();
    co_await reading;
}

void TeacherPinState::lockNow()
{
    api().teacherUnlock().forget();
    Q_EMIT changed();
}

} // namespace orvy
