#include "services/firebase_config_service.h"

#include "core/errors.h"
#include "core/panel_json.h"
#include "services/http.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

using panel_json::Element;
using panel_json::Object;

namespace {

// Follows `path` from `start`; none when a step is missing or null. Every step but the last must be
// an object: anything else there is a malformed document.
std::optional<Element> follow(std::optional<Element> start, std::initializer_list<std::string_view> path) {
    std::optional<Element> at = start;
    for (const auto key : path) {
        if (!at)
            return std::nullopt;
        at = panel_json::find(panel_json::expectObject(*at, "the value holding \"" + std::string(key) + "\""),
                              key);
    }
    return at;
}

std::optional<Element> field(Object fields, std::string_view key) {
    return panel_json::find(fields, key);
}

// The "fields" object of a map-typed field; none when any step is absent.
std::optional<Object> mapFields(std::optional<Element> typedValue, std::string_view what) {
    auto fields = follow(typedValue, {"mapValue", "fields"});
    if (!fields)
        return std::nullopt;
    return panel_json::expectObject(*fields, what);
}

std::string stringField(Object fields, std::string_view key, std::string_view fallback) {
    auto value = follow(field(fields, key), {"stringValue"});
    if (!value)
        return std::string(fallback);
    if (!value->is_string())
        throw OrvException("Unexpected type: the stringValue of \"" + std::string(key) +
                           "\" is not a string");
    return std::string(value->get_string().value_unsafe());
}

bool boolField(Object fields, std::string_view key, bool fallback) {
    auto value = follow(field(fields, key), {"booleanValue"});
    if (!value)
        return fallback;
    if (!value->is_bool())
        throw OrvException("Unexpected type: the booleanValue of \"" + std::string(key) +
                           "\" is not a boolean");
    return value->get_bool().value_unsafe();
}

std::optional<double> parseReal(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number field: a doubleValue, or an integerValue (a decimal text in this form).
double numberField(Object fields, std::string_view key, double fallback) {
    const auto typedValue = field(fields, key);
    if (!typedValue)
        return fallback;
    const Object typed = panel_json::expectObject(*typedValue, key);
    if (const auto real = panel_json::find(typed, "doubleValue")) {
        if (real->is_int64())
            return double(real->get_int64().value_unsafe());
        if (real->is_uint64())
            return double(real->get_uint64().value_unsafe());
        if (real->is_double())
            return real->get_double().value_unsafe();
        throw OrvException("Unexpected type: the doubleValue of \"" + std::string(key) +
                           "\" is not a number");
    }
    if (const auto integer = panel_json::find(typed, "integerValue"))
        return parseReal(panel_json::textForm(*integer)).value_or(fallback);
    return fallback;
}

// Each field of a record read from its typed value, by the record's own field list; a field that is
// missing, null or of another kind keeps its default.
template <typename Record> Record documentRecord(Object fields);

std::string documentValue(Object fields, const char* key, const std::string& fallback) {
    return stringField(fields, key, fallback);
}
bool documentValue(Object fields, const char* key, bool fallback) {
    return boolField(fields, key, fallback);
}
double documentValue(Object fields, const char* key, double fallback) {
    return numberField(fields, key, fallback);
}

template <typename Record>
requires requires {
    typename Record::Fields;
}
Record documentValue(Object fields, const char* key, const Record& fallback) {
    const auto map = mapFields(field(fields, key), key);
    return map ? documentRecord<Record>(*map) : fallback;
}

// A list of map values; an element that is not a map is skipped, the others keep their order.
template <typename Record>
std::vector<Record> documentValue(Object fields, const char* key, const std::vector<Record>& fallback) {
    const auto values = follow(field(fields, key), {"arrayValue", "values"});
    if (!values || !values->is_array())
        return fallback;
    std::vector<Record> records;
    const panel_json::Array list = panel_json::expectArray(*values, key);
    for (const Element element : list) {
        const Object typed = panel_json::expectObject(element, Record::recordName);
        const auto mapValue = panel_json::find(typed, "mapValue");
        if (!mapValue || !mapValue->is_object())
            continue;
        const auto recordFields = panel_json::find(mapValue->get_object().value_unsafe(), "fields");
        if (!recordFields || !recordFields->is_object())
            continue;
        records.push_back(documentRecord<Record>(recordFields->get_object().value_unsafe()));
    }
    return records;
}

template <typename Record> Record documentRecord(Object fields) {
    typename Record::Fields values;
    Record::eachField(values,
                      [&](const char* key, auto& value) { value = documentValue(fields, key, value); });
    return Record(std::move(values));
}

} // namespace

FirebaseConfigService::FirebaseConfigService(ConfigSettings settings, std::chrono::milliseconds timeLimit)
    : _settings(std::move(settings)), _timeLimit(timeLimit) {}

QCoro::Task<AppRemoteConfig> FirebaseConfigService::fetchConfig() const {
    // Checked before anything is sent: a half-built or plain-HTTP address is never called.
    const QString url = QString::fromStdString(_settings.documentUrl());
    const auto limit = _timeLimit;

    HttpClient client;
    const HttpResponse response = co_await client.get(url, limit, {}, answer_limits::configDocument);
    if (response.status == 404)
        co_return AppRemoteConfig::defaults(); // the document does not exist
    if (response.status != 200)
        throw OrvException("Failed to fetch config (" + std::to_string(response.status) + ")");
    co_return parseDocument(decodeBody(response.body, response.contentType));
}

AppRemoteConfig FirebaseConfigService::parseDocument(std::string_view utf8) {
    const panel_json::Document document(utf8);
    const Object root = panel_json::expectObject(document.root(), "the configuration document");
    const auto fields = panel_json::find(root, "fields");
    if (!fields)
        return AppRemoteConfig::defaults();
    return documentRecord<AppRemoteConfig>(panel_json::expectObject(*fields, "fields"));
}
