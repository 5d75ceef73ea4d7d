#pragma once

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include <qcoro/qcorotask.h>

namespace orvy {

// Runs a QCoro task to its end from a plain test function.
//
//   auto result = OrvyTest::runTask(api.settings());
//   QVERIFY2(result.succeeded(), qPrintable(result.failureText()));
//   QCOMPARE(result.value->renderFps, 120);
//
//   auto failed = OrvyTest::runTask(api.health());
//   const auto error = failed.failure<ApiException>();  // nullopt unless it threw that type
//
// The event loop spins until the task finishes or the deadline passes; the
// deadline only guards against a hang and is never part of what is asserted.
// Unlike QCoro::waitFor, a task that throws is reported, not left hanging.
namespace OrvyTest {

template<typename T> struct TaskResult
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool finished = false; // false: the deadline passed first
    std::optional<Value> value; // set when the task returned
    std::exception_ptr error; // set when the task threw

    bool succeeded() const { return finished && !error; }

    // The exception, when the task threw one of type E (or derived from it).
    template<typename E> std::optional<E> failure() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &caught) {
            return caught;
        } catch (...) {
        }
        return std::nullopt;
    }

    // A readable account of what went wrong, for QVERIFY2 messages.
    QString failureText() const
    {
        if (!finished)
            return QStringLiteral("the task did not finish before its deadline");
        if (!error)
            return QStringLiteral("the task succeeded");
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &caught) {
            return QStringLiteral("the task threw: ") + QString::fromUtf8(caught.what());
        } catch (...) {
        }
        return QStringLiteral("the task threw something that is not a std::exception");
    }

    // The value; throws the task's own exception, or std::runtime_error when
    // it did not finish.
    const Value &get() const
    {
        if (!finished)
            throw std::runtime_error("the task did not finish before its deadline");
        if (error)
            std::rethrow_exception(error);
        return *value;
    }
};

namespace detail {

template<typename T> struct RunState
{
    TaskResult<T> result;
    QEventLoop *loop = nullptr;
};

// A free coroutine (never a capturing lambda): its arguments live in its own frame.
template<typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<RunState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->result.value.emplace();
        } else {
            T value = co_await task;
            state->result.value.emplace(std::move(value));
        }
    } catch (...) {
        state->result.error = std::current_exception();
    }
    state->result.finished = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

template<typename T>
TaskResult<T> runTask(QCoro::Task<T> task,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    auto state = std::make_shared<detail::RunState<T>>();
    QEventLoop loop;
    state->loop = &loop;
    // When the deadline passes first, the driver goes on by itself and keeps
    // its state alive; it no longer touches this loop.
    auto driver = detail::drive<T>(std::move(task), state);
    if (!state->result.finished) {
        // A timer of its own, stopped on return: a single-shot one would stay
        // behind and count among the timers a test sees running.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(deadline);
        loop.exec();
    }
    state->loop = nullptr;
    return state->result;
}

} // namespace OrvyTest

} // namespace orvy
