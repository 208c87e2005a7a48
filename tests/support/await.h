#pragma once

// Runs a coroutine to completion on the test's event loop, so tests read top to bottom.
#include <QCoro/QCoroTask>
#include <utility>

template <typename T> T await(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }
inline void await(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }
