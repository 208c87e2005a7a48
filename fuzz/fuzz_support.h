#pragma once

// Helpers shared by the fuzz targets. A target returns normally for every input the decoder
// rejects in the documented way (OrvException); anything else that escapes, a sanitizer report or
// a failed check aborts the run and libFuzzer keeps the input.

#include "core/errors.h"
#include "core/panel_json.h"
#include "services/xtream_api.h"
#include "services/xtream_decode.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline std::string_view view(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A fixed instant, so that a crash reproduces whatever the clock says.
inline QDateTime fixedNow() {
    return QDateTime::fromSecsSinceEpoch(1'765'000'000, QTimeZone::utc());
}

// A panel answer as the client reads it: the body under a JSON content type, parsed with the
// worker's thread parser. Absent when the body is not JSON or not UTF-8 (the client's error path).
inline std::optional<panel_json::Element> panelAnswer(const std::uint8_t* data, std::size_t size) {
    try {
        return xtream_decode::parseBody(bytes(data, size), "application/json");
    } catch (const OrvException&) {
        return std::nullopt;
    }
}

} // namespace fuzz
