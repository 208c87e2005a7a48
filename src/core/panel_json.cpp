/*
 * Parses JSON with simdjson and reads fields from it leniently. Document and
 * parseWithThreadParser() share parseWith(), which tries the text as it is and, only after a
 * number error, once more with unreadable numbers turned into null; they differ in who owns the
 * parser, and so in how long elements live. The field readers go through find(), which treats null
 * as missing, and then mostly through textForm(). Invalid JSON and the expect functions throw,
 * while a field of an unexpected type gives its text or 0.
 */
#include "core/panel_json.h"

#include "core/errors.h"

#include <charconv>
#include <cmath>

namespace panel_json {

namespace {
[[noreturn]] void failParse(simdjson::error_code code) {
    throw OrvException(std::string("Invalid JSON: ") + simdjson::error_message(code));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isWellFormedNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i > start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    // A leading zero must stand alone: for "012" the scan stops after the 0, and the length test
    // at the end rejects it.
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

bool startsNumber(char c) {
    return c == '-' || isDigit(c);
}
bool inNumber(char c) {
    return startsNumber(c) || c == '.' || c == 'e' || c == 'E' || c == '+';
}

// The text with every number the parser cannot hold (an integer beyond 64 bits, a real beyond the
// double range such as 1e400) replaced by null, as a value of a wrong type: the field is absent,
// the rest of the document reads. Everything else, strings included, stays as it is.
std::string withUnreadableNumbersAsNull(std::string_view json) {
    // A parser of its own for testing single numbers, kept across the loop so its buffers are
    // reused.
    simdjson::dom::parser single;
    std::string out;
    out.reserve(json.size());
    std::size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        // Strings are copied whole, so digits inside them are never taken for numbers.
        if (c == '"') {
            std::size_t end = i + 1;
            // A backslash skips the character after it too, so an escaped quote does not end the
            // string.
            while (end < json.size() && json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            // An unterminated string, or a backslash at the very end, would otherwise put the end
            // past the text.
            end = std::min(end + 1, json.size());
            out.append(json.substr(i, end - i));
            i = end;
        } else if (startsNumber(c)) {
            std::size_t end = i + 1;
            while (end < json.size() && inNumber(json[end]))
                ++end;
            const std::string_view number = json.substr(i, end - i);
            // Fewer than 19 characters without an exponent always fit; the rest is asked of the parser.
            const bool mayNotFit =
                number.size() >= 19 || number.find_first_of("eE") != std::string_view::npos;
            // Only well-formed numbers may become null. Something like 1.2e3.4 is copied
            // unchanged, so the second parse still reports the document as invalid.
            if (mayNotFit && isWellFormedNumber(number) &&
                single.parse(number.data(), number.size(), true).error())
                out.append("null");
            else
                out.append(number);
            i = end;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

bool isUnreadableNumber(simdjson::error_code code) {
    return code == simdjson::NUMBER_ERROR || code == simdjson::NUMBER_OUT_OF_RANGE;
}

// Parses with `parser`; a document that fails only for numbers out of range is read with those
// numbers as null.
Element parseWith(simdjson::dom::parser& parser, std::string_view utf8) {
    // The last argument lets simdjson copy the input into a padded buffer when needed, so callers
    // may pass any view.
    auto result = parser.parse(utf8.data(), utf8.size(), true);
    if (result.error() && isUnreadableNumber(result.error())) {
        // This copy may die on return, because the parsed element refers to the parser's own
        // buffers and not to the input text.
        const std::string readable = withUnreadableNumbersAsNull(utf8);
        result = parser.parse(readable.data(), readable.size(), true);
    }
    if (result.error())
        failParse(result.error());
    return result.value_unsafe();
}
} // namespace

// Elements point into the parser, so it sits on the heap: moving the Document leaves its address,
// and with it the root, valid.
Document::Document(std::string_view utf8) : _parser(std::make_unique<simdjson::dom::parser>()) {
    _root = parseWith(*_parser, utf8);
}

Element parseWithThreadParser(std::string_view utf8) {
    // One parser per thread needs no lock and keeps its grown buffers for the next call.
    thread_local simdjson::dom::parser parser;
    return parseWith(parser, utf8);
}

std::string realText(double value) {
    // Handled first because to_chars would write these as "nan" and "inf".
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    const auto exponent = text.find('e');
    const std::string mantissa = text.substr(0, exponent);
    // The point goes before any exponent: "8" becomes "8.0" and "1e+21" becomes "1.0e+21", while
    // "7.5" stays.
    if (mantissa.find('.') == std::string::npos)
        text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    return text;
}

std::string textForm(Element value) {
    // The type is settled before each read, which is what makes the unchecked value_unsafe() calls
    // valid.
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
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12.0" stops at the point and gives nothing, as does a
    // number beyond 64 bits.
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
    // Only a missing key or null takes the fallback; an empty string in the document stays empty.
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
    // What remains goes through its text and mostly ends as 0: 8.0 reads as "8.0", which is no
    // integer, true is no number, and an unsigned value above the signed range overflows.
    return parseInteger(textForm(*value)).value_or(0);
}

Object expectObject(Element value, std::string_view what) {
    // The message names the expected item but not the value found, so document content stays out
    // of the error text.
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
