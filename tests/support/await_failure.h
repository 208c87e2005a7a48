#pragma once

// Runs a task that is expected to fail and gives the failure's message (nothing when it succeeded),
// so a table of failing calls reads one line per call.
#include "core/errors.h"
#include "support/await.h"

#include <optional>
#include <string>

template <typename T> std::optional<std::string> awaitFailure(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const OrvException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return std::string("not an OrvException: ") + e.what();
    }
    return std::nullopt;
}
