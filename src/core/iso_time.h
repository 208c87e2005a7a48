#pragma once

#include <QDateTime>
#include <optional>
#include <string>
#include <string_view>

// ISO-8601 text of a local date-time: 2024-03-09T07:05:00.000, no zone designator; the
// microsecond digits are never written because QDateTime holds milliseconds.
std::string isoText(const QDateTime& time);

// Parses an ISO-8601 date-time; a space may stand for the "T", seconds and fractions are optional.
// Without a zone designator the result is local time; with "Z" or an offset it is held in UTC.
std::optional<QDateTime> parseIsoTime(std::string_view text);
