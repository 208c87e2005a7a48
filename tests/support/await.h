#pragma once

// Runs a coroutine to completion on the test's event loop, so tests read top to bottom.
// A failure of the task is rethrown here: QCoro::waitFor alone would keep waiting forever.
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace await_detail {
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error) {
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}
inline QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace await_detail

template <typename T> T await(QCoro::Task<T>&& task) {
    std::optional<T> value;
    std::exception_ptr error;
    QCoro::waitFor(await_detail::capture(std::move(task), value, error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void await(QCoro::Task<void>&& task) {
    std::exception_ptr error;
    QCoro::waitFor(await_detail::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}
