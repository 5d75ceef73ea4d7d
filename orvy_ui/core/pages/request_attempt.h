#pragma once

#include "core/pages/failure_text.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvy {

// What one request came to: its answer, or why not in the words a page shows.
template<typename T> struct RequestAttempt
{
    std::optional<T> value;
    std::optional<QString> failure;
};

// Awaits `request` and catches its failure, for pages that only need the answer
// or the reason there is none.
template<typename T> QCoro::Task<RequestAttempt<T>> attemptRequest(QCoro::Task<T> request)
{
    RequestAttempt<T> outcome;
    try {
        outcome.value = co_await request;
    } catch (...) {
        outcome.failure = failureText(std::current_exception());
    }
    co_return outcome;
}

} // namespace orvy
