#pragma once

// The JSON the application writes itself (saved servers, history, favourites): strict readers, where
// a missing key or null takes the default and a value of another type fails the read, and one reader
// and writer for whole records (`read`, `write`, `decode`, `encode` below). `what` names the record in
// the error ("History entry", "Favourite"); values are never quoted in errors.
#include "core/errors.h"
#include "core/iso_time.h"

#include <QDateTime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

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

// A stored record names its fields once, with their keys in the stored order, and gets its reader
// and writer from that list:
//
//     friend struct stored_json::Access;
//     Record() = default; // the fields' defaults, for the reader to fill
//     template <typename Self, typename Visit> static void eachField(Self& self, Visit&& visit) {
//         visit("name", self._name);
//         visit("certificateSha256", self._pin, stored_json::omitWhenAbsent);
//     }
//
// Field types: std::string (missing: empty), bool (false), long long (0), QDateTime (missing or not a
// date-time: the time of reading), std::optional of text or date-time (missing: absent, written as
// null unless marked omitWhenAbsent), and enums numbered 0..EnumRange<E>::last.
struct OmitWhenAbsent {};
inline constexpr OmitWhenAbsent omitWhenAbsent{};

// The stored numbers of an enum run from 0 to `last`; `notInRange` ends the error text.
template <typename Enum> struct EnumRange;

struct Access {
    template <typename Record> static Record blank() { return Record(); }
    template <typename Record, typename Visit> static void eachField(Record& record, Visit&& visit) {
        std::remove_const_t<Record>::eachField(record, std::forward<Visit>(visit));
    }
};

namespace field {

template <typename Json> void read(const Json& json, const char* key, const char* what, std::string& out) {
    out = text(json, key, what).value_or("");
}
template <typename Json>
void read(const Json& json, const char* key, const char* what, std::optional<std::string>& out) {
    out = text(json, key, what);
}
template <typename Json> void read(const Json& json, const char* key, const char* what, bool& out) {
    out = flag(json, key, what);
}
template <typename Json> void read(const Json& json, const char* key, const char* what, long long& out) {
    out = integer(json, key, what);
}
template <typename Json> void read(const Json& json, const char* key, const char* what, QDateTime& out) {
    out = time(json, key, what);
}
// A text that is not a date-time gives absent.
template <typename Json>
void read(const Json& json, const char* key, const char* what, std::optional<QDateTime>& out) {
    out.reset();
    if (const auto value = text(json, key, what))
        out = parseIsoTime(*value);
}
template <typename Json, typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
void read(const Json& json, const char* key, const char* what, Enum& out) {
    const long long number = integer(json, key, what);
    if (number < 0 || number > EnumRange<Enum>::last)
        throw OrvException(std::string(what) + ": \"" + key + "\" " + EnumRange<Enum>::notInRange);
    out = Enum(number);
}

inline nlohmann::ordered_json written(const std::string& value) {
    return value;
}
inline nlohmann::ordered_json written(bool value) {
    return value;
}
inline nlohmann::ordered_json written(long long value) {
    return value;
}
inline nlohmann::ordered_json written(const QDateTime& value) {
    return isoText(value);
}
template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
nlohmann::ordered_json written(Enum value) {
    return static_cast<long long>(value);
}
template <typename T> nlohmann::ordered_json written(const std::optional<T>& value) {
    return value ? written(*value) : nlohmann::ordered_json();
}

template <typename T> bool absent(const T&) {
    return false;
}
template <typename T> bool absent(const std::optional<T>& value) {
    return !value;
}

} // namespace field

template <typename Record, typename Json> Record read(const Json& json, const char* what) {
    if (!json.is_object())
        throw OrvException(std::string(what) + ": not a JSON object");
    Record record = Access::blank<Record>();
    Access::eachField(record,
                      [&](const char* key, auto& member, auto...) { field::read(json, key, what, member); });
    return record;
}

template <typename Record> nlohmann::ordered_json write(const Record& record) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    Access::eachField(record, [&](const char* key, const auto& member, auto... marks) {
        constexpr bool omit = (std::is_same_v<decltype(marks), OmitWhenAbsent> || ...);
        if (!(omit && field::absent(member)))
            json[key] = field::written(member);
    });
    return json;
}

template <typename Record> Record decode(const std::string& text, const char* what) {
    return read<Record>(parseObject(text, what), what);
}

template <typename Record> std::string encode(const Record& record, const char* what) {
    return dump(write(record), what);
}

} // namespace stored_json
