#pragma once

// Lenient readers over simdjson for JSON that comes from panels and the document service.
// Every reader follows the same rules: a text field takes the value's text form whatever its
// JSON type, an integer field parses that text and takes 0 when it cannot, a missing key or
// null takes the field's default.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/panel_json_types.h"

#include <simdjson.h>

namespace panel_json {

// A parsed document that owns its buffers; elements taken from it live as long as it does.
class Document {
public:
    // Throws OrvException with the reader's wording when `utf8` is not valid JSON.
    explicit Document(std::string_view utf8);
    Element root() const { return _root; }

private:
    std::unique_ptr<simdjson::dom::parser> _parser;
    Element _root;
};

// Parses with the calling thread's reusable parser; the element is valid until that thread's next
// call. For decoding large answers on worker threads.
Element parseWithThreadParser(std::string_view utf8);

// The ordinary text form: texts as they are, integers with their digits, real numbers as the
// shortest text that reads back to the same value with a decimal point, true/false, "null",
// arrays and objects as compact JSON.
std::string textForm(Element value);

// The shortest round-trip text of a real number, always with a decimal point (8.0, 7.5, 1.0e+21).
std::string realText(double value);

// A decimal integer with an optional sign; absent for anything else (12.0, "", letters, overflow).
std::optional<long long> parseInteger(std::string_view text);

// Field readers on an object. `find` gives absent for a missing key and for null.
std::optional<Element> find(Object object, std::string_view key);
std::optional<std::string> optionalText(Object object, std::string_view key);
std::string text(Object object, std::string_view key, std::string_view fallback = {});
long long integer(Object object, std::string_view key);

// Throws OrvException naming what was expected; used where a wrong shape fails the whole read.
Object expectObject(Element value, std::string_view what);
Array expectArray(Element value, std::string_view what);

} // namespace panel_json
