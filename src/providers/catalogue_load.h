#pragma once

// The one load step the catalogue holders share: raise the kind's flag, clear the error and notify;
// await the panel; keep the answer (or the failure's full text); lower the flag and notify.

#include "providers/shared_list.h"
#include "services/errors.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

struct CatalogueState {
    std::optional<std::string> error;
    // Bumped by clear: a load that started before a clear finds another generation when it ends and
    // keeps neither its answer nor its failure, so a closed connection's data never comes back.
    std::uint64_t generation = 0;
};

// `makeQuery` starts the panel request (called after the first notification); `store` keeps a
// successful answer as a shared list; `notify` emits the holder's changed().
template <typename MakeQuery, typename Store, typename Notify>
QCoro::Task<void> runCatalogueLoad(CatalogueState& state, bool& loading, MakeQuery makeQuery, Store store,
                                   Notify notify)
{
    loading = true;
    state.error.reset();
    notify();
    const std::uint64_t generation = state.generation;
    try {
        auto answer = co_await makeQuery();
        if (generation == state.generation)
            store(makeSharedList(std::move(answer)));
    } catch (...) {
        if (generation == state.generation)
            state.error = errorText(std::current_exception());
    }
    // Whichever load of this kind ends first lowers the flag, as there is one flag per kind.
    loading = false;
    notify();
}
