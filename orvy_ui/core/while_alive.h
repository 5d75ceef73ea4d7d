#pragma once

#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

#include <qcoro/qcorotask.h>

namespace orvy {

// What a wait came to for an object that may be gone by its end: the answer
// (an empty marker for a wait without one), or nothing when the object was
// destroyed meanwhile.
template<typename T>
using AliveOutcome = std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>>;

// Awaits `task` on behalf of `owner`, an object that can be destroyed while
// the task runs (a page closed, a window gone, the controller torn down at
// exit). This is the one place where a coroutine checks its object after a
// wait: when the owner has gone, the outcome is empty, whatever the task came
// to, and the caller returns without touching the owner. While it lives, the
// answer is handed over and a failure of the task is thrown on. So after
//     auto waiting = whileAlive(this, request());
//     const auto answer = co_await waiting;
//     if (!answer)
//         co_return;
// the object is still there. (The task is named before it is awaited: g++ 12
// mishandles a temporary task inside a co_await.)
template<typename T> QCoro::Task<AliveOutcome<T>> whileAlive(QObject *owner, QCoro::Task<T> task)
{
    const QPointer<QObject> alive(owner);
    AliveOutcome<T> answer;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            answer.emplace();
        } else {
            answer = co_await task;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return std::nullopt;
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

} // namespace orvy
