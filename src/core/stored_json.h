#pragma once

// Strict readers for the JSON the application writes itself (history, favourites): a missing key
// or null takes the default, a value of another type fails the read. `what` names the record in
// the error ("History entry", "Favourite"); values are never quoted in errors.
#include "core/errors.h"
#include "core/iso_time.h"

#include <QDateTime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace stored_json {

template <typename Json> const Json* find(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

template <typename Json>
std::optional<std::string> text(const Json& json, const char* key, const char* what) {
    const Json* value = find(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw OrvException(std::string(what) + ": \"" + key + "\" is not a text");
    return value->template get<std::string>();
}

template <typename Json> bool flag(const Json& json, const char* key, const char* what) {
    const Json* value = find(json, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        throw OrvException(std::string(what) + ": \"" + key + "\" is not a true/false value");
    return value->template get<bool>();
}

template <typename Json> long long integer(const Json& json, const char* key, const char* what) {
    const Json* value = find(json, key);
    if (!value)
        return 0;
    if (value->is_number_unsigned() &&
        value->template get<std::uint64_t>() > std::uint64_t(std::numeric_limits<long long>::max()))
        throw OrvException(std::string(what) + ": \"" + key + "\" is out of range");
    if (!value->is_number_integer())
        throw OrvException(std::string(what) + ": \"" + key + "\" is not a whole number");
    return value->template get<long long>();
}

// A text that is not a date-time, a missing key and null give the time of reading.
template <typename Json> QDateTime time(const Json& json, const char* key, const char* what) {
    if (const auto value = text(json, key, what))
        if (auto parsed = parseIsoTime(*value))
            return *parsed;
    return QDateTime::currentDateTime();
}

inline nlohmann::ordered_json parseObject(const std::string& text, const char* what) {
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw OrvException(std::string(what) + ": invalid JSON at byte " + std::to_string(e.byte));
    } catch (const nlohmann::json::out_of_range&) {
        // A number beyond what a double holds (1e999) is well-formed JSON the reader will not take.
        throw OrvException(std::string(what) + ": a number is out of range");
    }
    if (!json.is_object())
        throw OrvException(std::string(what) + ": not a JSON object");
    return json;
}

inline std::string dump(const nlohmann::ordered_json& json, const char* what) {
    try {
        return json.dump();
    } catch (const nlohmann::json::exception&) {
        throw OrvException(std::string(what) + ": a field is not valid UTF-8 text");
    }
}

} // namespace stored_json
