/*
 * Turns panel guide entries into programmes with decoded texts and start and end times, then
 * answers questions about them relative to an instant the caller supplies. fromJson prefers Unix
 * timestamps and otherwise reads the text times, with now standing in for one that is missing or
 * does not parse.
 */
#include "models/epg.h"

#include "core/panel_json.h"

#include "core/errors.h"
#include "core/iso_time.h"

#include <algorithm>
#include <optional>

namespace {

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Strict RFC 4648 base64: the standard alphabet, padded to a multiple of four, no whitespace.
std::optional<std::string> decodeStrictBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    // back() needs a non-empty text, which _decodeBase64 ensures by returning early. "TQ==" has
    // two padding characters, "TWE=" has one.
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    const size_t dataChars = text.size() - padding;
    unsigned int buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < dataChars; ++i) {
        const int v = base64Value(static_cast<unsigned char>(text[i]));
        if (v < 0)
            return std::nullopt;
        // Each character adds six bits, and a byte is taken once eight are waiting. For "TWE=", 19
        // and 22 give 1238, whose upper eight of twelve bits are 77, "M"; adding 4 then yields 97,
        // "a". Bits already used shift upwards and are masked off.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

QDateTime timeFromText(panel_json::Object json, const char* key, const QDateTime& now) {
    const auto value = panel_json::find(json, key);
    if (!value)
        return now;
    // A value of another type is an error, unlike a text that does not parse, which falls back to
    // now.
    if (!value->is_string())
        throw OrvException(std::string("Unexpected type: guide entry \"") + key + "\" is not a text");
    const auto parsed = parseIsoTime(value->get_string().value_unsafe());
    return parsed ? *parsed : now;
}

QDateTime timeFromTimestamp(long long seconds) {
    // QDateTime counts milliseconds in 64 bits; beyond that the instant cannot be held.
    constexpr long long limit = 9'223'372'036'854'775LL;
    const QDateTime time = seconds > limit || seconds < -limit
                               ? QDateTime()
                               : QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    if (!time.isValid())
        throw OrvException("Guide entry timestamp out of range: " + std::to_string(seconds));
    return time;
}

} // namespace

std::string EpgProgram::_decodeBase64(std::string_view text) {
    if (text.empty())
        return {};
    const auto bytes = decodeStrictBase64(text);
    // Panels may send plain text, so whatever does not decode to UTF-8 is returned unchanged.
    // "News" passes as base64 but gives the bytes 35 EC 2C, which are not UTF-8, so it stays
    // "News".
    if (!bytes || !simdjson::validate_utf8(bytes->data(), bytes->size()))
        return std::string(text);
    return *bytes;
}

EpgProgram EpgProgram::fromJson(panel_json::Object json, const QDateTime& now) {
    using namespace panel_json;
    QDateTime start;
    QDateTime end;
    const auto startStamp = parseInteger(text(json, "start_timestamp"));
    const auto stopStamp = parseInteger(text(json, "stop_timestamp"));
    // Both stamps must parse; with only one, both times come from the texts, so the two sources
    // are not mixed.
    if (startStamp && stopStamp) {
        start = timeFromTimestamp(*startStamp);
        end = timeFromTimestamp(*stopStamp);
    } else {
        start = timeFromText(json, "start", now);
        end = timeFromText(json, "end", now);
    }
    return EpgProgram(_decodeBase64(text(json, "title")), _decodeBase64(text(json, "description")), start,
                      end);
}

bool EpgProgram::isNow(const QDateTime& now) const {
    return now > _start && now < _end;
}

bool EpgProgram::isPast(const QDateTime& now) const {
    return now > _end;
}

double EpgProgram::progress(const QDateTime& now) const {
    if (!isNow(now))
        return now > _end ? 1.0 : 0.0;
    const qint64 total = _start.secsTo(_end);
    // secsTo counts whole seconds, so this avoids dividing by zero for a very short programme.
    // With 900 of 3600 seconds gone, the result is 0.25.
    if (total < 1)
        return 0.0;
    const double fraction = double(_start.secsTo(now)) / double(total);
    return std::clamp(fraction, 0.0, 1.0);
}

long long EpgProgram::durationMinutes() const {
    // Integer division drops the remainder: 90 seconds count as 1 minute.
    return _start.msecsTo(_end) / 60000;
}

EpgProgram EpgProgram::fromJson(panel_json::Object json) {
    return fromJson(json, QDateTime::currentDateTime());
}
