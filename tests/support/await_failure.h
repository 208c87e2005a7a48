#pragma once

// Runs a task that is expected to fail and gives the failure's message ("" when it succeeded).
// waitFor of QCoro 0.8 never returns when the awaited task throws, so the failure is caught in a
// coroutine of its own before waiting.
#include "services/errors.h"
#include "support/await.h"

#include <optional>
#include <string>

template <typename T> std::optional<std::string> awaitFailure(QCoro::Task<T>&& task)
{
    std::optional<std::string> message;
    await([](QCoro::Task<T> inner, std::optional<std::string>& out) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (const OrvException& e) {
            out = e.message();
        } catch (const std::exception& e) {
            out = std::string("not an OrvException: ") + e.what();
        }
    }(std::move(task), message));
    return message;
}
