#pragma once

// XMLTV times: "YYYYMMDDhhmmss +hhmm", also without seconds and without offset (then UTC).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace guide_time {

// Seconds since the Unix epoch, or nothing when the text is not such a time.
std::optional<std::int64_t> parseXmltvTime(std::string_view text);

// "2026-12-15T18:00:00Z" (also with an offset or without seconds) as epoch seconds, for the
// command line; nothing when it does not parse.
std::optional<std::int64_t> parseIsoUtc(std::string_view text);

// Epoch seconds as "2026-12-15T18:00:00Z".
std::string isoUtc(std::int64_t epochSeconds);

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day);

} // namespace guide_time
