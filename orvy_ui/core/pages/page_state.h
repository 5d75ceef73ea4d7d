#pragma once

#include "core/pages/failure_text.h"
#include "core/pages/next_step.h"
#include "core/shell_controller.h"
#include "core/while_alive.h"

#include <QObject>
#include <QString>

#include <optional>
#include <type_traits>
#include <variant>

#include <qcoro/qcorotask.h>

namespace orvy {

// What a page's request came to, as far as the page may still act on it: the
// answer, or nothing when the request failed or the page closed during the
// wait. A request without an answer (void) gives an empty marker on success.
template<typename T> using PageOutcome = AliveOutcome<T>;

// What one request came to: its answer, or why not in the words a page shows.
template<typename T> struct Attempt
{
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::optional<QString> failure;
};

// Awaits `request` and catches its failure, for an operation that goes on
// either way (a failed read it can do without, a reply about something no
// longer shown). Touches no page: to wait for it, a page still uses run().
template<typename T> QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> request)
{
    Attempt<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await request;
            outcome.value.emplace();
        } else {
            outcome.value = co_await request;
        }
    } catch (...) {
        outcome.failure = failureText(std::current_exception());
    }
    co_return outcome;
}

// A request whose reply is decoded as part of it, so a reply of the wrong
// shape fails like the request itself would (and shows as its failure).
template<typename T, typename Read>
QCoro::Task<std::invoke_result_t<Read, T>> readReply(QCoro::Task<T> request, Read read)
{
    T reply = co_await request;
    co_return read(std::move(reply));
}

// The common ground of every page's state: the shell controller it reaches the
// backend through, the notice the page shows, one changed() signal, and the
// one way a page waits for a request. Its owner (the page's view) destroying
// it is the page closing; run() drops an outcome that arrives afterwards
// (through whileAlive()), so no operation of a page checks that itself.
class PageState : public QObject
{
    Q_OBJECT
public:
    ~PageState() override;

    const std::optional<QString> &notice() const { return m_notice; }
    // Whether the notice tells of a failure, to be drawn as one.
    bool noticeIsFailure() const { return m_noticeIsFailure; }
    // What the page offers to do about the failure in its notice.
    NextStep noticeNextStep() const { return m_noticeNextStep; }

Q_SIGNALS:
    void changed();

protected:
    // The controller outlives the state.
    explicit PageState(ShellController *controller, QObject *parent = nullptr);

    ShellController *controller() const { return m_controller; }
    OrvyApi &api() const { return m_controller->api(); }

    // Replaces the notice and redraws.
    void setNotice(std::optional<QString> notice);
    void setFailureNotice(const QString &failure, NextStep next = NextStep::None);

    // Awaits `request` on behalf of the page. The outcome is empty when the
    // page has closed meanwhile (then nothing else happens) or when the
    // request failed: its failure, in the words the page shows, then goes to
    // `onFailure` (which is only called while the page is still open). So
    // after
    //     auto waiting = run(...);
    //     if (auto reply = co_await waiting) ...
    // the page is open and the operation may go on; otherwise it simply
    // returns. (The task is named before it is awaited, as everywhere here:
    // g++ 12 mishandles a temporary task inside a co_await.)
    template<typename T, typename OnFailure>
    QCoro::Task<PageOutcome<T>> run(QCoro::Task<T> request, OnFailure onFailure);
    // The same for a request whose failure the page does not show.
    template<typename T> QCoro::Task<PageOutcome<T>> run(QCoro::Task<T> request)
    {
        return run(std::move(request), [](const QString &) {});
    }
    // The same, with a failure shown as the page's notice.
    template<typename T> QCoro::Task<PageOutcome<T>> runWithNotice(QCoro::Task<T> request)
    {
        return run(std::move(request),
                   [this](const QString &failure) { setFailureNotice(failure); });
    }

private:
    ShellController *m_controller;
    std::optional<QString> m_notice;
    bool m_noticeIsFailure = false;
    NextStep m_noticeNextStep = NextStep::None;
};

template<typename T, typename OnFailure>
QCoro::Task<PageOutcome<T>> PageState::run(QCoro::Task<T> request, OnFailure onFailure)
{
    auto waiting = whileAlive(this, attempt(std::move(request)));
    std::optional<Attempt<T>> outcome = co_await waiting;
    if (!outcome)
        co_return std::nullopt;
    if (outcome->failure) {
        onFailure(*outcome->failure);
        co_return std::nullopt;
    }
    co_return std::move(outcome->value);
}

} // namespace orvy
