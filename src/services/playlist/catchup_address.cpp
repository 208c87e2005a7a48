/*
 * Builds the address that plays a past programme of a channel from the channel's live address or
 * its catch-up source. catchupAddress checks the request first, then picks one way of building by
 * the catch-up mode: filling a template, adding to the live address, or taking the live address
 * apart and joining it anew. Templates pass through fillCatchupPlaceholders, which scans the text
 * once and asks placeholder for the values; dates are broken down in UTC. Nothing is kept between
 * calls, and a request that is refused ends in a PlaylistException.
 */
#include "services/playlist/catchup_address.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <vector>

namespace {

struct Fields {
    int year, month, day, hour, minute, second;
};

// tm counts years from 1900 and months from 0, so both are shifted here and callers get calendar
// numbers: epoch 0 gives 1970, 1, 1, 0, 0, 0.
Fields utcFields(std::int64_t epoch) {
    const std::time_t t = std::time_t(epoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The width is a minimum and counts digits only: 7 at width 2 gives "07", -5 gives "-05", and a
// longer number is not cut.
std::string padded(long long value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (int(digits.size()) < width)
        digits.insert(0, std::size_t(width - int(digits.size())), '0');
    return value < 0 ? "-" + digits : digits;
}

// C++ division drops the fraction towards zero, so a negative quotient with a remainder is lowered
// by one: -90 by 60 gives -2, not -1. {offset:N} needs this when the start lies after now.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::optional<std::int64_t> positive(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check turns away "60s".
    // Zero and negatives are refused because the caller divides by the result.
    if (error != std::errc() || end != text.data() + text.size() || value <= 0)
        return std::nullopt;
    return value;
}

// A time written with `format`, where each of `tokens` (longest first) stands for one field.
// "timestamp" alone is the epoch seconds.
std::string formatted(std::string_view format, std::int64_t epoch, bool longTokens) {
    if (format == "timestamp")
        return std::to_string(epoch);
    const Fields f = utcFields(epoch);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const std::string_view rest = format.substr(i);
        // The two alphabets give M and m opposite meanings: MM is the month and mm the minute in
        // the long one, m the month and M the minute in the short one. For epoch 0, "yyyy-MM-dd"
        // and "Y-m-d" both give "1970-01-01".
        if (longTokens) {
            if (rest.substr(0, 4) == "yyyy") {
                out += padded(f.year, 4);
                i += 4;
                continue;
            }
            const std::pair<const char*, int> two[] = {
                {"MM", f.month}, {"dd", f.day}, {"HH", f.hour}, {"mm", f.minute}, {"ss", f.second}};
            bool matched = false;
            for (const auto& [token, value] : two)
                if (rest.substr(0, 2) == token) {
                    out += padded(value, 2);
                    i += 2;
                    matched = true;
                    break;
                }
            if (matched)
                continue;
        } else {
            switch (rest.front()) {
            case 'Y':
                out += padded(f.year, 4);
                ++i;
                continue;
            case 'm':
                out += padded(f.month, 2);
                ++i;
                continue;
            case 'd':
                out += padded(f.day, 2);
                ++i;
                continue;
            case 'H':
                out += padded(f.hour, 2);
                ++i;
                continue;
            case 'M':
                out += padded(f.minute, 2);
                ++i;
                continue;
            case 'S':
                out += padded(f.second, 2);
                ++i;
                continue;
            default:
                break;
            }
        }
        // A character that starts no token is copied, which keeps separators such as "-" and ":".
        out += format[i++];
    }
    return out;
}

// The value of one placeholder (`name` is what stands between the braces, `dollar` says it was
// written ${...}); nothing when the name is not one the system knows.
std::optional<std::string> placeholder(std::string_view name, bool dollar, std::int64_t start,
                                       std::int64_t end, std::int64_t now) {
    // The two brace styles have separate vocabularies: ${utc} and {(b)yyyy} are both unknown.
    if (dollar) {
        if (name == "start")
            return std::to_string(start);
        if (name == "end")
            return std::to_string(end);
        if (name == "now" || name == "timestamp")
            return std::to_string(now);
        if (name == "duration")
            return std::to_string(end - start);
        if (name.substr(0, 3) == "(b)")
            return formatted(name.substr(3), start, true);
        if (name.substr(0, 3) == "(e)")
            return formatted(name.substr(3), end, true);
        return std::nullopt;
    }
    if (name == "utc" || name == "start")
        return std::to_string(start);
    if (name == "utcend" || name == "end")
        return std::to_string(end);
    if (name == "lutc" || name == "now" || name == "timestamp")
        return std::to_string(now);
    if (name == "duration")
        return std::to_string(end - start);
    // Single letters describe the start; the end's fields are reached through {utcend:...} or
    // ${(e)...}.
    if (name.size() == 1) {
        const Fields f = utcFields(start);
        switch (name.front()) {
        case 'Y':
            return padded(f.year, 4);
        case 'm':
            return padded(f.month, 2);
        case 'd':
            return padded(f.day, 2);
        case 'H':
            return padded(f.hour, 2);
        case 'M':
            return padded(f.minute, 2);
        case 'S':
            return padded(f.second, 2);
        default:
            return std::nullopt;
        }
    }
    // Only the first colon splits, so a format may hold more of them: {utc:H:M} has the argument
    // "H:M".
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view head = name.substr(0, colon), argument = name.substr(colon + 1);
    if (head == "duration" || head == "offset") {
        const auto divisor = positive(argument);
        // A divisor such as 0 or "x" makes the whole placeholder unknown, so it stays in the
        // address as written.
        if (!divisor)
            return std::nullopt;
        return std::to_string(floorDiv(head == "duration" ? end - start : now - start, *divisor));
    }
    if (head == "utc")
        return formatted(argument, start, false);
    if (head == "utcend")
        return formatted(argument, end, false);
    return std::nullopt;
}

// The search starts after "://" so that its slashes are not taken for the path. Without a path,
// pathStart is the address's length and the result is empty.
std::string_view pathOf(std::string_view address, std::size_t& pathStart) {
    const std::size_t scheme = address.find("://");
    const std::size_t from = scheme == std::string_view::npos ? 0 : scheme + 3;
    pathStart = std::min(address.find('/', from), address.size());
    return address.substr(pathStart);
}

// Replaces the last path segment and keeps the query: with start 1000 and end 4600,
// "ch/index.m3u8?k=1" becomes "ch/archive-1000-3600.m3u8?k=1", while "ch/mpegts" becomes
// "ch/timeshift_abs-1000.ts", which carries no length.
std::string flussonicAddress(const std::string& live, std::int64_t start, std::int64_t end) {
    // The query is split off before the last slash is looked for, since a query may hold slashes
    // of its own.
    const std::size_t queryAt = std::min(live.find_first_of("?#"), live.size());
    const std::string_view address = std::string_view(live).substr(0, queryAt);
    const std::string_view query = std::string_view(live).substr(queryAt);
    const std::size_t slash = address.rfind('/');
    const std::size_t scheme = address.find("://");
    if (slash == std::string_view::npos || (scheme != std::string_view::npos && slash < scheme + 3))
        throw PlaylistException("The live address has no file name for flussonic catch-up");
    const std::string_view folder = address.substr(0, slash + 1), last = address.substr(slash + 1);
    std::string archive;
    if (last == "index.m3u8" || last == "video.m3u8" || last == "mono.m3u8" || last == "playlist.m3u8")
        archive = "archive-" + std::to_string(start) + "-" + std::to_string(end - start) + ".m3u8";
    else if (last == "mpegts" || (last.size() > 3 && last.substr(last.size() - 3) == ".ts"))
        archive = "timeshift_abs-" + std::to_string(start) + ".ts";
    else
        throw PlaylistException("The live address does not end in a stream flussonic catch-up knows "
                                "(index.m3u8, video.m3u8, mono.m3u8, playlist.m3u8, mpegts or .ts)");
    return std::string(folder) + archive + std::string(query);
}

// For start 0 and end 5400, the path "/live/u/p/12.ts" becomes
// "/timeshift/u/p/90/1970-01-01:00-00/12.ts".
std::string xcAddress(const std::string& live, std::int64_t start, std::int64_t end, std::int64_t now) {
    const std::size_t scheme = live.find("://");
    const auto fail = [] {
        return PlaylistException(
            "The live address does not have the form SCHEME://HOST[:PORT][/live]/USER/PASS/ID "
            "that xc catch-up needs");
    };
    if (scheme == std::string::npos || live.find_first_of("?#") != std::string::npos)
        throw fail();
    std::size_t pathStart = 0;
    const std::string_view path = pathOf(live, pathStart);
    const std::string_view origin = std::string_view(live).substr(0, pathStart);
    if (origin.size() <= scheme + 3)
        throw fail();
    std::vector<std::string_view> segments;
    std::size_t at = 1;
    // The bound includes path.size() so that a trailing slash yields an empty last segment, which
    // the checks below refuse. An empty path yields no segments.
    while (at <= path.size()) {
        const std::size_t next = std::min(path.find('/', at), path.size());
        segments.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    // "live" is dropped only in front of three other segments, so a user who is called "live"
    // keeps the name in the short form.
    if (segments.size() == 4 && segments.front() == "live")
        segments.erase(segments.begin());
    if (segments.size() != 3)
        throw fail();
    const std::string_view user = segments[0], pass = segments[1];
    std::string_view id = segments[2];
    if (const std::size_t dot = id.rfind('.'); dot != std::string_view::npos)
        id = id.substr(0, dot);
    if (user.empty() || pass.empty() || id.empty())
        throw fail();
    // Only the fixed middle part goes through the placeholders; braces in the user or password
    // stay untouched.
    return std::string(origin) + "/timeshift/" + std::string(user) + "/" + std::string(pass) + "/" +
           fillCatchupPlaceholders("{duration:60}/{Y}-{m}-{d}:{H}-{M}/", start, end, now) + std::string(id) +
           ".ts";
}

} // namespace

std::string fillCatchupPlaceholders(std::string_view pattern, std::int64_t start, std::int64_t end,
                                    std::int64_t now) {
    std::string out;
    out.reserve(pattern.size() + 32);
    std::size_t i = 0;
    while (i < pattern.size()) {
        // A "$" matters only right before "{"; elsewhere it is copied like other text.
        const bool dollar = pattern[i] == '$' && i + 1 < pattern.size() && pattern[i + 1] == '{';
        if (pattern[i] != '{' && !dollar) {
            out += pattern[i++];
            continue;
        }
        const std::size_t open = dollar ? i + 1 : i;
        const std::size_t close = pattern.find('}', open + 1);
        // An opening brace that is never closed ends the scan, and the rest is copied as it
        // stands.
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        if (const auto value = placeholder(name, dollar, start, end, now))
            out += *value;
        else
            out.append(pattern.substr(i, close + 1 - i));
        // The scan goes on behind the brace in the pattern, so a filled value is not searched for
        // placeholders again.
        i = close + 1;
    }
    return out;
}

std::string catchupAddress(const PlaylistEntry& entry, std::int64_t start, std::int64_t end,
                           std::int64_t now) {
    if (!entry.catchup)
        throw PlaylistException("No catch-up for this channel");
    const PlaylistCatchup& c = *entry.catchup;
    // Without a day count there is no limit. With 7 days, a start exactly 604800 seconds before
    // now still passes.
    if (c.days && start < now - *c.days * 86400)
        throw PlaylistException("Outside the archive (" + std::to_string(*c.days) + " days)");
    if (end < start)
        throw PlaylistException("The programme ends before it starts");
    // Modes are compared exactly; the playlist reader has already put them in lower case.
    const std::string& mode = c.mode;
    if (mode == "default" || mode == "append") {
        if (!c.source)
            throw PlaylistException("The channel's " + mode + " catch-up has no source address");
        const std::string filled = fillCatchupPlaceholders(*c.source, start, end, now);
        // Nothing is put between the two parts in append mode, so the source must bring its own
        // "?" or "&".
        return mode == "default" ? filled : entry.url + filled;
    }
    if (mode == "shift") {
        const char joint = entry.url.find('?') == std::string::npos ? '?' : '&';
        return entry.url + joint + fillCatchupPlaceholders("utc={utc}&lutc={lutc}", start, end, now);
    }
    if (mode == "flussonic" || mode == "fs")
        return flussonicAddress(entry.url, start, end);
    if (mode == "xc")
        return xcAddress(entry.url, start, end, now);
    throw PlaylistException("Unknown catch-up mode \"" + mode + "\"");
}
