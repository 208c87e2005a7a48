/*
 * Holds a category's id and name as a value set at construction, read through const references and
 * compared by both members.
 */
#pragma once

#include "core/panel_json_types.h"

#include <string>

// One category of live channels, movies or series.
class StreamCategory {
public:
    StreamCategory() = default;
    StreamCategory(std::string categoryId, std::string categoryName)
        : _categoryId(std::move(categoryId)), _categoryName(std::move(categoryName)) {}

    const std::string& categoryId() const { return _categoryId; }
    const std::string& categoryName() const { return _categoryName; }

    static StreamCategory fromJson(panel_json::Object json);

    bool operator==(const StreamCategory&) const = default;

private:
    std::string _categoryId;
    // A default-constructed category carries the same name that fromJson passes as its fallback.
    std::string _categoryName = "Unknown";
};
