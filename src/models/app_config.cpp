/*
 * Converts the configuration records to and from JSON through one generic path. fromJson hands
 * over to readFields, which walks the record's eachField list and picks a readValue overload by
 * member type; nested records and lists call fromJson again, so one call reads the whole tree.
 * toJson mirrors this through writeFields and writeValue. A missing or null key keeps the default,
 * while a value of the wrong type throws and abandons the whole read. The remaining code parses
 * theme colours and filters portals.
 */
#include "models/app_config.h"

#include "core/errors.h"

#include <cctype>
#include <charconv>

namespace {

using json = nlohmann::json;

[[noreturn]] void wrongType(const char* key, const char* expected, const json& value) {
    throw OrvException(std::string("Unexpected type: \"") + key + "\" must be " + expected + ", not " +
                       value.type_name());
}

// Treats a missing key and an explicit null alike, so both lead to the fallback. The pointer
// refers into the given object and must not outlive it.
const json* present(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireObject(const json& value, const char* what) {
    if (!value.is_object())
        wrongType(what, "an object", value);
}

std::string readValue(const json& object, const char* key, const std::string& fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        wrongType(key, "a string", *value);
    return value->get<std::string>();
}

bool readValue(const json& object, const char* key, bool fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        wrongType(key, "a boolean", *value);
    return value->get<bool>();
}

double readValue(const json& object, const char* key, double fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    // Integers count as numbers too, so a stored 1 is read as 1.0.
    if (!value->is_number())
        wrongType(key, "a number", *value);
    return value->get<double>();
}

// Limits this overload to types with a nested Fields; strings, booleans, numbers and lists are
// handled by the other overloads.
template <typename Record>
requires requires {
    typename Record::Fields;
}
Record readValue(const json& object, const char* key, const Record& fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    requireObject(*value, key);
    return Record::fromJson(*value);
}

// A present array replaces the fallback completely, even when it is empty. One element that is not
// an object, or that fails in its own fromJson, makes the whole list throw.
template <typename Record>
std::vector<Record> readValue(const json& object, const char* key, const std::vector<Record>& fallback) {
    const json* list = present(object, key);
    if (!list)
        return fallback;
    if (!list->is_array())
        wrongType(key, "an array", *list);
    std::vector<Record> records;
    records.reserve(list->size());
    for (const auto& element : *list) {
        // The temporary string lives until the call returns, so its c_str() stays valid while the
        // message, such as "portals element", is built.
        requireObject(element, (std::string(key) + " element").c_str());
        records.push_back(Record::fromJson(element));
    }
    return records;
}

// Fields starts with the record's defaults, and each member is then overwritten in turn. A portal
// read from {"enabled": true} therefore has an empty name and address, enabled set and default
// features. Keys that eachField does not name are ignored.
template <typename Record> Record readFields(const json& object) {
    // Nested records were already checked under their key by readValue; this check covers a record
    // read directly, where only recordName can identify it in the error.
    requireObject(object, Record::recordName);
    typename Record::Fields fields;
    // The member is both the fallback passed in and the target of the result, and its type selects
    // the overload.
    Record::eachField(fields, [&](const char* key, auto& value) { value = readValue(object, key, value); });
    return Record(std::move(fields));
}

// Records serialise themselves through toJson; plain strings, booleans and numbers convert
// implicitly to a JSON value.
template <typename Value> nlohmann::ordered_json writeValue(const Value& value) {
    if constexpr (requires { value.toJson(); })
        return value.toJson();
    else
        return value;
}

template <typename Record> nlohmann::ordered_json writeValue(const std::vector<Record>& records) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& record : records)
        list.push_back(record.toJson());
    return list;
}

template <typename Record> nlohmann::ordered_json writeFields(const typename Record::Fields& fields) {
    // The ordered variant keeps insertion order, so keys come out in eachField order instead of
    // sorted. Every listed field is written, including those still at their default.
    auto object = nlohmann::ordered_json::object();
    Record::eachField(fields, [&](const char* key, const auto& value) { object[key] = writeValue(value); });
    return object;
}

} // namespace

// --- PortalFeatures ---------------------------------------------------------------------------

const PortalFeatures& PortalFeatures::defaults() {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const PortalFeatures value;
    return value;
}

PortalFeatures PortalFeatures::fromJson(const json& json) {
    return readFields<PortalFeatures>(json);
}

nlohmann::ordered_json PortalFeatures::toJson() const {
    return writeFields<PortalFeatures>(_f);
}

// --- PortalConfig -----------------------------------------------------------------------------

PortalConfig PortalConfig::fromJson(const json& json) {
    return readFields<PortalConfig>(json);
}

nlohmann::ordered_json PortalConfig::toJson() const {
    return writeFields<PortalConfig>(_f);
}

// --- AppThemeConfig ---------------------------------------------------------------------------

const AppThemeConfig& AppThemeConfig::defaults() {
    static const AppThemeConfig value;
    return value;
}

std::optional<Argb> AppThemeConfig::_parseColor(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    std::string digits = text;
    if (const auto hash = digits.find('#'); hash != std::string::npos)
        digits.erase(hash, 1);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    // Hexadecimal digits only: a sign or spaces would turn into a nonsense colour.
    for (const char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    std::uint32_t value = 0;
    // The loop above leaves 6 or 8 hexadecimal digits, at most FFFFFFFF, which fits the 32-bit
    // value.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // Six digits carry no alpha, so full opacity is added: "#1E40AF" becomes 0xFF1E40AF. Eight
    // digits keep their own alpha: "801E40AF" becomes 0x801E40AF.
    return digits.size() == 6 ? (0xFF000000u | value) : value;
}

AppThemeConfig AppThemeConfig::fromJson(const json& json) {
    return readFields<AppThemeConfig>(json);
}

nlohmann::ordered_json AppThemeConfig::toJson() const {
    return writeFields<AppThemeConfig>(_f);
}

// --- PlatformVersionConfig / AppVersionsConfig ------------------------------------------------

const PlatformVersionConfig& PlatformVersionConfig::defaults() {
    static const PlatformVersionConfig value;
    return value;
}

PlatformVersionConfig PlatformVersionConfig::fromJson(const json& json) {
    return readFields<PlatformVersionConfig>(json);
}

nlohmann::ordered_json PlatformVersionConfig::toJson() const {
    return writeFields<PlatformVersionConfig>(_f);
}

const AppVersionsConfig& AppVersionsConfig::defaults() {
    static const AppVersionsConfig value;
    return value;
}

AppVersionsConfig AppVersionsConfig::fromJson(const json& json) {
    return readFields<AppVersionsConfig>(json);
}

nlohmann::ordered_json AppVersionsConfig::toJson() const {
    return writeFields<AppVersionsConfig>(_f);
}

// --- AppRemoteConfig --------------------------------------------------------------------------

const AppRemoteConfig& AppRemoteConfig::defaults() {
    static const AppRemoteConfig value;
    return value;
}

// Returns copies, so the result does not depend on this configuration staying alive.
std::vector<PortalConfig> AppRemoteConfig::activePortals() const {
    std::vector<PortalConfig> active;
    for (const auto& portal : _f.portals)
        if (portal.enabled() && !portal.address().empty())
            active.push_back(portal);
    return active;
}

std::string AppRemoteConfig::liveStreamExtension() const {
    return _f.defaultStreamType == "hls" ? "m3u8" : "ts";
}

AppRemoteConfig AppRemoteConfig::fromJson(const json& json) {
    return readFields<AppRemoteConfig>(json);
}

nlohmann::ordered_json AppRemoteConfig::toJson() const {
    return writeFields<AppRemoteConfig>(_f);
}
