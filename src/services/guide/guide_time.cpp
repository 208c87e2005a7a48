/*
 * Converts guide timestamps to epoch seconds and back by its own calendar arithmetic, independent
 * of the machine's time zone. Both parsers pick fixed-width digit fields out of the trimmed text
 * and hand them to instant, which validates the date through epoch and subtracts the offset;
 * malformed input yields an empty optional. daysFromCivil and the date part of isoUtc are inverses
 * of each other, so they have to change together.
 */
#include "services/guide/guide_time.h"

#include <cstdio>

namespace guide_time {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads `count` digits at `at`; false when they are not all digits.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // Text that ends too early is caught here, so callers may ask for a field without checking the
    // length. After a failure value may hold a partial number.
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// month indexes the table directly and must be 1 to 12; epoch tests that before calling. 2000 is a
// leap year here, 1900 is not.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<std::int64_t> epoch(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// "+hhmm", "-hhmm", "+hh:mm" or "Z" filling the whole of `text`, as seconds east of UTC.
std::optional<int> offset(std::string_view text) {
    if (text == "Z")
        return 0;
    if (text.size() < 5 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    int hours = 0, minutes = 0;
    if (!digits(text, 1, 2, hours))
        return std::nullopt;
    // A colon moves the minutes one place on. "+01:30" has length 4 + 2 and "+0130" has 3 + 2, and
    // both give 5400; anything after the minutes fails the size test.
    const std::size_t minuteAt = text[3] == ':' ? 4 : 3;
    if (text.size() != minuteAt + 2 || !digits(text, minuteAt, 2, minutes) || hours > 23 || minutes > 59)
        return std::nullopt;
    const int seconds = hours * 3600 + minutes * 60;
    return text[0] == '-' ? -seconds : seconds;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Years are counted from March, which puts the leap day last, and grouped into eras of 400 years.
// For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
// 135080 - 719468 is 0.
std::int64_t daysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = unsigned(year - era * 400);
    const unsigned doy = (153 * unsigned(month + (month > 2 ? -3 : 9)) + 2) / 5 + unsigned(day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

namespace {

// The instant of a wall-clock time followed by an optional offset ("+0100", "Z", ...); none when
// the date or the offset is not valid. No offset means UTC.
std::optional<std::int64_t> instant(int year, int month, int day, int hour, int minute, int second,
                                    std::string_view offsetText) {
    int shift = 0;
    if (!offsetText.empty()) {
        const auto parsed = offset(offsetText);
        if (!parsed)
            return std::nullopt;
        shift = *parsed;
    }
    const auto local = epoch(year, month, day, hour, minute, second);
    if (!local)
        return std::nullopt;
    // Offsets count east of UTC, so 18:00 at +0100 is 17:00 UTC.
    return *local - shift;
}

} // namespace

std::optional<std::int64_t> parseXmltvTime(std::string_view text) {
    text = trim(text);
    int year, month, day, hour, minute, second = 0;
    if (!digits(text, 0, 4, year) || !digits(text, 4, 2, month) || !digits(text, 6, 2, day) ||
        !digits(text, 8, 2, hour) || !digits(text, 10, 2, minute))
        return std::nullopt;
    std::size_t at = 12;
    // A digit here must begin a two-digit seconds field; anything else is left to the offset.
    // "202612151800 +0100" therefore keeps second at 0.
    if (at < text.size() && isDigit(text[at])) {
        if (!digits(text, at, 2, second))
            return std::nullopt;
        at += 2;
    }
    return instant(year, month, day, hour, minute, second, trim(text.substr(at)));
}

std::optional<std::int64_t> parseIsoUtc(std::string_view text) {
    text = trim(text);
    int year, month, day, hour, minute, second = 0;
    if (!digits(text, 0, 4, year) || text.size() < 16 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != ' ') ||
        !digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute))
        return std::nullopt;
    std::size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        if (!digits(text, at + 1, 2, second))
            return std::nullopt;
        at += 3;
    }
    // The rest is not trimmed, so a space before the offset is refused here although
    // parseXmltvTime accepts one.
    return instant(year, month, day, hour, minute, second, text.substr(at));
}

std::string isoUtc(std::int64_t epochSeconds) {
    std::int64_t days = epochSeconds / 86400, rest = epochSeconds % 86400;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 gives day 0 and rest -1,
    // corrected to day -1 and rest 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Howard Hinnant's civil_from_days.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, 0 to 11. Its 10 and 11 are January and February, which belong
    // to the next calendar year, hence the year added back below.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = std::int64_t(yoe) + era * 400 + (month <= 2);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02dZ", (long long)year, month, day,
                  int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    return buffer;
}

} // namespace guide_time
