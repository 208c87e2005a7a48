#pragma once

// The bookkeeping the catalogue holders share around each load: one error for all loads of a holder,
// and a generation that a clear moves on, so that a load which started before a clear and ends after
// it keeps neither its answer nor its failure (a closed connection's data never comes back).

#include "core/errors.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

struct CatalogueState {
    std::optional<std::string> error;
    std::uint64_t generation = 0;

    // Raises the kind's flag and clears the error (the caller notifies); returns the load's generation.
    std::uint64_t begin(bool& loading)
    {
        loading = true;
        error.reset();
        return generation;
    }
    bool isCurrent(std::uint64_t loadGeneration) const { return loadGeneration == generation; }
    // Called from a catch block: keeps the failure's full text unless a clear came in between.
    void fail(std::uint64_t loadGeneration)
    {
        if (isCurrent(loadGeneration))
            error = errorText(std::current_exception());
    }
    void clear()
    {
        ++generation;
        error.reset();
    }
};
