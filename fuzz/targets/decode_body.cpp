// The charset decoding of answers. The input is a Content-Type header, a line end, then the body.
// The fast path that parses UTF-8 bodies in place must agree with decoding then parsing.
#include "fuzz_support.h"

#include "services/http.h"

#include <simdjson.h>

namespace {
std::optional<std::string> parsedForm(const std::function<panel_json::Element()>& parse) {
    try {
        return panel_json::textForm(parse());
    } catch (const OrvException&) {
        return std::nullopt;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::view(data, size);
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos || lineEnd > 200)
        return 0;
    const QByteArray contentType(input.data(), qsizetype(lineEnd));
    const QByteArray body(input.data() + lineEnd + 1, qsizetype(input.size() - lineEnd - 1));

    std::optional<std::string> text;
    try {
        text = decodeBody(body, contentType);
    } catch (const OrvException&) {
    }
    if (text)
        FUZZ_CHECK(simdjson::validate_utf8(text->data(), text->size()));

    const auto direct = parsedForm([&] { return xtream_decode::parseBody(body, contentType); });
    const auto viaText = parsedForm([&] {
        if (!text)
            throw OrvException("not decoded");
        return panel_json::parseWithThreadParser(*text);
    });
    FUZZ_CHECK(direct == viaText);
    return 0;
}
