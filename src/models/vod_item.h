/*
 * Holds a movie's catalogue data as a plain value: the fields are set at construction, read
 * through const accessors and compared member by member.
 */
#pragma once

#include "core/panel_json_types.h"

#include <optional>
#include <string>

// One movie of the catalogue.
class VodItem {
public:
    VodItem() = default;
    // Stores the extension as given, so an empty string replaces the mp4 default below.
    VodItem(long long streamId, std::string name, std::string streamIcon, std::string containerExtension,
            std::optional<std::string> rating)
        : _streamId(streamId), _name(std::move(name)), _streamIcon(std::move(streamIcon)),
          _containerExtension(std::move(containerExtension)), _rating(std::move(rating)) {}

    long long streamId() const { return _streamId; }
    const std::string& name() const { return _name; }
    const std::string& streamIcon() const { return _streamIcon; }
    const std::string& containerExtension() const { return _containerExtension; }
    const std::optional<std::string>& rating() const { return _rating; }

    static VodItem fromJson(panel_json::Object json);

    bool operator==(const VodItem&) const = default;

private:
    long long _streamId = 0;
    std::string _name;
    std::string _streamIcon;
    std::string _containerExtension = "mp4";
    // Absent is distinct from an empty string, also when two items are compared.
    std::optional<std::string> _rating;
};
