#include "core/panel_json.h"

#include "core/errors.h"

#include <charconv>
#include <cmath>

namespace panel_json {

namespace {
[[noreturn]] void failParse(simdjson::error_code code) {
    throw OrvException(std::string("Invalid JSON: ") + simdjson::error_message(code));
}
} // namespace

Document::Document(std::string_view utf8) : _parser(std::make_unique<simdjson::dom::parser>()) {
    auto result = _parser->parse(utf8.data(), utf8.size(), true);
    if (result.error())
        failParse(result.error());
    _root = result.value_unsafe();
}

Element parseWithThreadParser(std::string_view utf8) {
    thread_local simdjson::dom::parser parser;
    auto result = parser.parse(utf8.data(), utf8.size(), true);
    if (result.error())
        failParse(result.error());
    return result.value_unsafe();
}

std::string realText(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    const auto exponent = text.find('e');
    const std::string mantissa = text.substr(0, exponent);
    if (mantissa.find('.') == std::string::npos)
        text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    return text;
}

std::string textForm(Element value) {
    switch (value.type()) {
    case simdjson::dom::element_type::STRING:
        return std::string(value.get_string().value_unsafe());
    case simdjson::dom::element_type::INT64:
        return std::to_string(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return std::to_string(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return realText(value.get_double().value_unsafe());
    case simdjson::dom::element_type::BOOL:
        return value.get_bool().value_unsafe() ? "true" : "false";
    case simdjson::dom::element_type::NULL_VALUE:
        return "null";
    default:
        return simdjson::minify(value);
    }
}

std::optional<long long> parseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Element> find(Object object, std::string_view key) {
    auto result = object.at_key(key);
    if (result.error() || result.value_unsafe().is_null())
        return std::nullopt;
    return result.value_unsafe();
}

std::optional<std::string> optionalText(Object object, std::string_view key) {
    if (auto value = find(object, key))
        return textForm(*value);
    return std::nullopt;
}

std::string text(Object object, std::string_view key, std::string_view fallback) {
    if (auto value = find(object, key))
        return textForm(*value);
    return std::string(fallback);
}

long long integer(Object object, std::string_view key) {
    auto value = find(object, key);
    if (!value)
        return 0;
    if (value->is_int64())
        return value->get_int64().value_unsafe();
    if (value->is_string())
        return parseInteger(value->get_string().value_unsafe()).value_or(0);
    return parseInteger(textForm(*value)).value_or(0);
}

Object expectObject(Element value, std::string_view what) {
    if (!value.is_object())
        throw OrvException("Unexpected type: " + std::string(what) + " is not a JSON object");
    return value.get_object().value_unsafe();
}

Array expectArray(Element value, std::string_view what) {
    if (!value.is_array())
        throw OrvException("Unexpected type: " + std::string(what) + " is not a JSON array");
    return value.get_array().value_unsafe();
}

} // namespace panel_json
