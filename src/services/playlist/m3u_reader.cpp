/*
 * Turns the bytes of an M3U playlist, fed in chunks of any size, into a Playlist of packed
 * records. feed cuts lines and line sorts them: tag lines gather state, and an address line joins
 * that state with list-wide values and writes one record. Repeated texts go into a shared table
 * and records hold their ids, so records are unreadable without it. finish comes last, as it reads
 * the unfinished last line and moves the tables into the result. Playlist::entry reads fields in
 * the order State::address wrote them, so both must change together.
 */
#include "services/playlist/m3u_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

// ---- Bytes and text -----------------------------------------------------------------------

bool isSpace(char c) {
    // CR and LF are not listed because feed has already cut the text at them.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Touches ASCII letters only, so the bytes of multi-byte UTF-8 characters pass unchanged and the
// locale has no say.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool endsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalsIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lower(c);
    return out;
}

// Windows-1252's 0x80..0x9F; its five undefined bytes keep their own code points.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Replaces what out held, despite the name. Code points below 0x80 take one byte, below 0x800 two
// and the others three: byte 0xE9 becomes C3 A9, and byte 0x80 maps to 0x20AC and becomes E2 82
// AC.
void appendCp1252AsUtf8(std::string_view line, std::string& out) {
    out.clear();
    out.reserve(line.size() * 2);
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned cp = c < 0x80 ? c : (c < 0xA0 ? kCp1252High[c - 0x80] : c);
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
}

// ---- Numbers --------------------------------------------------------------------------------

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits alone are accepted, so a result is never negative and can be stored as an unsigned
// varint. A number too large for long long gives nothing.
std::optional<long long> wholeNumber(std::string_view s) {
    if (!allDigits(s))
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Hours: an optional sign, digits, an optional fraction.
std::optional<double> hours(std::string_view s) {
    // The sign is taken off by hand because from_chars does not accept a leading "+".
    s = trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const std::size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    // The shape is checked before parsing because from_chars would also take exponents, "inf" and
    // "nan". ".5" and "+2" pass; "5.", "." and "1e3" do not.
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !allDigits(whole)) ||
        (dot != std::string_view::npos && !allDigits(fraction)))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// ---- Addresses ------------------------------------------------------------------------------

// The scheme of an absolute address ("" for a relative one).
std::string_view schemeOf(std::string_view address) {
    // A scheme starts with a letter and runs to the first colon. Another character on the way,
    // such as a slash, makes the address relative, so "a/b:c" has no scheme.
    if (address.empty() || !std::isalpha(static_cast<unsigned char>(address.front())))
        return {};
    for (std::size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':')
            return address.substr(0, i);
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

bool isKeptScheme(std::string_view scheme) {
    for (const char* kept : {"http", "https", "rtsp", "rtsps", "rtmp", "rtmps", "rtp", "udp"})
        if (equalsIgnoringCase(scheme, kept))
            return true;
    return false;
}

bool isWebScheme(std::string_view scheme) {
    return equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "https");
}

// The parts are views into the address that was split, so that text must outlive them.
struct AddressParts {
    std::string_view scheme, authority, path, rest; // rest: "?query#fragment" as written
    bool hasAuthority = false;
};

AddressParts splitAddress(std::string_view address) {
    AddressParts parts;
    parts.scheme = schemeOf(address);
    std::string_view s = address.substr(parts.scheme.empty() ? 0 : parts.scheme.size() + 1);
    if (s.substr(0, 2) == "//") {
        parts.hasAuthority = true;
        s.remove_prefix(2);
        const std::size_t end = std::min(s.find_first_of("/?#"), s.size());
        parts.authority = s.substr(0, end);
        s.remove_prefix(end);
    }
    const std::size_t end = std::min(s.find_first_of("?#"), s.size());
    parts.path = s.substr(0, end);
    parts.rest = s.substr(end);
    return parts;
}

// Keeps a stack of segments that ".." pops; at the root there is nothing to pop and ".." is
// dropped. "/a/b/../c/." gives "/a/c/".
std::string withoutDotSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    const bool absolute = !path.empty() && path.front() == '/';
    std::size_t at = absolute ? 1 : 0;
    bool trailingSlash = false;
    // The bound includes path.size() so that "/a/" yields an empty last segment, which brings the
    // closing slash back when the segments are joined.
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view segment = path.substr(at, end - at);
        const bool last = end == path.size();
        if (segment == ".") {
            // A path that ends in "." or ".." names a folder, so the result has to end in a slash
            // although no segment is left to produce it.
            trailingSlash = last;
        } else if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        at = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += '/';
        out += segments[i];
    }
    if (trailingSlash && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

// `reference` (relative) against the absolute http(s) address `base`, as RFC 3986 resolves it,
// without re-encoding either.
std::string resolved(std::string_view base, std::string_view reference) {
    // The base must have a scheme, which setBaseAddress makes sure of by keeping http and https
    // addresses only.
    const AddressParts b = splitAddress(base);
    const std::string origin = std::string(b.scheme) + "://" + std::string(b.authority);
    // This test comes before the one for a single leading slash, which would match as well and
    // keep the wrong host.
    if (reference.substr(0, 2) == "//")
        return std::string(b.scheme) + ":" + std::string(reference);
    const std::size_t pathEnd = std::min(reference.find_first_of("?#"), reference.size());
    const std::string_view refPath = reference.substr(0, pathEnd), refRest = reference.substr(pathEnd);
    // Without a path of its own the reference stays on the base's path. A lone fragment also keeps
    // the base's query; a reference with a query replaces it.
    if (refPath.empty()) {
        if (!refRest.empty() && refRest.front() == '#')
            return origin + std::string(b.path) + std::string(b.rest.substr(0, b.rest.find('#'))) +
                   std::string(refRest);
        return origin + std::string(b.path) + std::string(refRest);
    }
    if (refPath.front() == '/')
        return origin + withoutDotSegments(refPath) + std::string(refRest);
    std::string merged;
    const std::size_t slash = b.path.rfind('/');
    // The base's last segment is the list itself, so it is dropped: base path "/dir/list.m3u" with
    // "a/1.ts" gives "/dir/a/1.ts". A base without a path counts as "/".
    merged = slash == std::string_view::npos ? "/" : std::string(b.path.substr(0, slash + 1));
    merged += refPath;
    return origin + withoutDotSegments(merged) + std::string(refRest);
}

// The display name of last resort: the last non-empty path segment, else the authority, else the
// whole address. The result is a view into address.
std::string_view lastPathSegment(std::string_view address) {
    const AddressParts parts = splitAddress(address);
    std::string_view path = parts.path;
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (segment.empty())
        segment = parts.authority;
    return segment.empty() ? address : segment;
}

PlaylistKind kindOf(std::string_view address) {
    // Only the path is judged, so a file name inside the query does not turn a live stream into a
    // movie.
    const std::string_view path = splitAddress(address).path;
    // The folders go before the extensions: an episode such as "/series/u/p/5.mkv" would otherwise
    // count as a movie.
    if (path.find("/series/") != std::string_view::npos)
        return PlaylistKind::Series;
    if (path.find("/movie/") != std::string_view::npos)
        return PlaylistKind::Movie;
    for (const char* extension : {".mp4", ".mkv", ".avi", ".mov", ".m4v", ".webm"})
        if (endsWithIgnoringCase(path, extension))
            return PlaylistKind::Movie;
    return PlaylistKind::Live;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// `s` with its %XX escapes undone, unless that would leave bytes that are not UTF-8.
std::string percentDecoded(std::string_view s) {
    if (s.find('%') == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must exist and be hexadecimal; a broken escape such as "%4" at the end or
        // "%zz" is copied as written.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out.push_back(char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    // The check covers the whole result, so one bad escape undoes them all: "a%20b%FF" is returned
    // unchanged, while "a%20b" becomes "a b".
    return simdjson::validate_utf8(out.data(), out.size()) ? out : std::string(s);
}

// ---- Attributes -----------------------------------------------------------------------------

enum Key : int {
    TvgId,
    TvgName,
    TvgLogo,
    GroupTitle,
    TvgChno,
    TvgShift,
    Catchup,
    CatchupType,
    CatchupSource,
    CatchupDays,
    Timeshift,
    TvgRec,
    HttpUserAgent,
    UserAgent,
    HttpReferrer,
    Referrer,
    UrlTvg,
    XTvgUrl,
    KeyCount
};

constexpr std::string_view kKeyNames[KeyCount] = {
    "tvg-id",          "tvg-name",     "tvg-logo",       "group-title",  "tvg-chno",  "tvg-shift",
    "catchup",         "catchup-type", "catchup-source", "catchup-days", "timeshift", "tvg-rec",
    "http-user-agent", "user-agent",   "http-referrer",  "referrer",     "url-tvg",   "x-tvg-url"};

// The attributes of one #EXTINF or #EXTM3U line: the first non-empty value of each known key.
// The values are views into `line`, the attribute text copied from the input.
struct Attributes {
    std::string line;
    std::string_view values[KeyCount];
    std::uint32_t present = 0; // a bit per key
    std::string_view name;     // the text after the first comma outside quotes, trimmed

    // Goes by the bit and not by the view, since reset clears only the bits and leaves old views
    // in values.
    std::optional<std::string_view> operator[](Key key) const {
        return (present >> key) & 1 ? std::optional<std::string_view>(values[key]) : std::nullopt;
    }
    // Takes a copy of `text` to read from.
    std::string_view reset(std::string_view text) {
        present = 0;
        name = {};
        line.assign(text);
        return line;
    }
};

bool startsDuration(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Reads `key=value` pairs and the name from `s` (what follows the tag and its colon).
void readAttributes(std::string_view s, bool skipDuration, Attributes& out) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto skipSpaces = [&] {
        while (i < n && isSpace(s[i]))
            ++i;
    };
    skipSpaces();
    // The duration is skipped only when the text starts like a number, so a line that leaves it
    // out does not lose its first attribute.
    if (skipDuration && i < n && startsDuration(s[i]))
        while (i < n && !isSpace(s[i]) && s[i] != ',')
            ++i;
    while (true) {
        skipSpaces();
        if (i >= n)
            return;
        if (s[i] == ',') {
            out.name = trimmed(s.substr(i + 1));
            return;
        }
        const std::size_t keyStart = i;
        while (i < n && !isSpace(s[i]) && s[i] != ',' && s[i] != '=')
            ++i;
        const std::string_view key = s.substr(keyStart, i - keyStart);
        if (i >= n || s[i] != '=') {
            if (key.empty())
                ++i; // a stray character such as a lone quote: step over it
            continue;
        }
        ++i; // '='
        std::string_view value;
        if (i < n && (s[i] == '"' || s[i] == '\'')) {
            const char quote = s[i++];
            const std::size_t close = s.find(quote, i);
            // A quote that is never closed takes the rest of the line as its value, and the entry
            // then has no name from this line.
            const std::size_t end = close == std::string_view::npos ? n : close;
            value = s.substr(i, end - i);
            i = close == std::string_view::npos ? n : close + 1;
        } else {
            const std::size_t start = i;
            while (i < n && !isSpace(s[i]) && s[i] != ',')
                ++i;
            value = s.substr(start, i - start);
        }
        if (value.empty())
            continue;
        // Unknown keys match nothing and are dropped after their value has been stepped over.
        for (int k = 0; k < KeyCount; ++k)
            if (equalsIgnoringCase(key, kKeyNames[k])) {
                if (!((out.present >> k) & 1)) {
                    out.values[k] = value;
                    out.present |= 1u << k;
                }
                break;
            }
    }
}

// ---- Packing --------------------------------------------------------------------------------

void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// Moves p past the number. There is no end to check against, so p must stand where putVarint began
// writing.
std::uint64_t getVarint(const char*& p) {
    std::uint64_t v = 0;
    int shift = 0;
    while (true) {
        const auto byte = static_cast<unsigned char>(*p++);
        v |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return v;
        shift += 7;
    }
}

// A record begins with these flags, which say what optional fields follow. A field that is absent
// takes no bytes, so a reader has to test the same flags in the order of writing.
constexpr std::uint32_t HasTvgId = 1u << 0;
constexpr std::uint32_t HasTvgName = 1u << 1;
// Set instead of HasTvgName when both names are equal, so the text is stored once.
constexpr std::uint32_t TvgNameIsName = 1u << 2;
constexpr std::uint32_t HasLogo = 1u << 3;
constexpr std::uint32_t HasNumber = 1u << 4;
constexpr std::uint32_t HasShift = 1u << 5;
constexpr std::uint32_t HasCatchup = 1u << 6;
constexpr std::uint32_t HasCatchupSource = 1u << 7;
constexpr std::uint32_t HasCatchupDays = 1u << 8;
constexpr std::uint32_t HasUserAgent = 1u << 9;
constexpr std::uint32_t HasReferrer = 1u << 10;
constexpr std::uint32_t IsProtected = 1u << 11;
// The kind sits above the flags, so a new flag must not use bits 12 and 13.
constexpr std::uint32_t KindShift = 12; // two bits

// Shared texts that are only worth sharing when they repeat (folders of addresses and logos) stop
// being added past this many, so a list whose folders never repeat does not pay for a table.
constexpr std::size_t kOptionalShareLimit = 1 << 16;

} // namespace

const char* playlistKindName(PlaylistKind kind) {
    switch (kind) {
    case PlaylistKind::Movie:
        return "movie";
    case PlaylistKind::Series:
        return "series";
    case PlaylistKind::Live:
        break;
    }
    return "live";
}

// ---- The reader -------------------------------------------------------------------------------

struct M3uReader::State {
    std::string base;
    std::uint64_t maxBytes = 0, fed = 0;
    std::string tooLargeMessage;

    std::string pending;  // the start of a line a chunk cut off
    bool afterCR = false; // the last byte seen was a CR (an LF right after it ends nothing)
    bool firstLine = true, sawContent = false, sawEntryLine = false;
    std::string mended; // a line read as Windows-1252, in UTF-8

    // The #EXTINF waiting for its address, and the option lines seen since the last entry.
    bool haveExtinf = false;
    Attributes extinf;
    std::optional<std::string> extgrp, vlcUserAgent, vlcReferrer;
    bool licensed = false;

    // List-wide values of the #EXTM3U line.
    Attributes header;
    std::optional<double> listShift;
    std::optional<long long> listDays;

    Playlist out;
    std::unordered_map<std::string_view, std::uint32_t> sharedIds; // views into out._shared
    std::deque<std::string> sharedTexts;                           // stable storage for those views
    std::unordered_map<std::string, std::uint32_t> groupListIds;
    std::vector<char> groupCounted;

    // Scratch and what the last entry left, reused from entry to entry.
    std::string record;
    // Remembers the outcome for the last folder, including that it got no id, so a run of equal
    // folders needs one comparison per entry and no table lookup.
    struct LastShared {
        std::string text;
        std::optional<std::uint32_t> id;
        bool valid = false;
    };
    LastShared lastUrlFolder, lastLogoFolder;
    std::string groupKey, lastGroupKey;
    std::uint32_t groupListId = 0;
    // Needed for a first entry without groups: its key is empty like the initial lastGroupKey, and
    // without this flag no list would exist under id 0.
    bool haveGroupList = false;

    void line(std::string_view raw);
    void header_(std::string_view rest);
    void option(std::string_view tag, std::string_view value);
    void address(std::string_view text);
    void resetOptions() {
        extgrp.reset();
        vlcUserAgent.reset();
        vlcReferrer.reset();
        licensed = false;
    }

    std::optional<std::uint32_t> share(std::string_view text, bool always);
    void putText(std::string& record, std::string_view text, bool tryShare);
    std::uint32_t groupList(const std::vector<std::string>& names);
};

// Returns the id of a text, adding it if it is new. With always set there is a result for any
// text; otherwise a new text is refused once the table is full, though known ones are still found.
// Ids are positions in sharedTexts and later in the finished list's shared table.
std::optional<std::uint32_t> M3uReader::State::share(std::string_view text, bool always) {
    if (const auto it = sharedIds.find(text); it != sharedIds.end())
        return it->second;
    if (!always && sharedTexts.size() >= kOptionalShareLimit)
        return std::nullopt;
    const auto id = std::uint32_t(sharedTexts.size());
    sharedTexts.emplace_back(text);
    // The key must view the stored copy, not the argument, which may vanish. A deque does not move
    // its elements when it grows at the end, so these views stay valid.
    sharedIds.emplace(std::string_view(sharedTexts.back()), id);
    return id;
}

// The lowest bit of the leading number tells the two forms apart: id 3 is written as 7, and a text
// of 5 bytes as 10 followed by the bytes. An empty text is a single 0.
void M3uReader::State::putText(std::string& record, std::string_view text, bool tryShare) {
    if (tryShare)
        if (const auto id = share(text, true)) {
            putVarint(record, (std::uint64_t(*id) << 1) | 1);
            return;
        }
    putVarint(record, std::uint64_t(text.size()) << 1);
    record.append(text);
}

// Gives equal lists of groups one id. The key is the raw bytes of the name ids in order, so the
// same groups in another order form another list. The empty list is stored like the others.
std::uint32_t M3uReader::State::groupList(const std::vector<std::string>& names) {
    std::string key;
    std::vector<std::uint32_t> ids;
    for (const auto& name : names) {
        const std::uint32_t id = *share(name, true);
        ids.push_back(id);
        key.append(reinterpret_cast<const char*>(&id), sizeof id);
        if (groupCounted.size() <= id)
            groupCounted.resize(id + 1, 0);
        // A group is counted when its id first appears in a list. The table also holds other
        // texts, so its size cannot serve as the count.
        if (!groupCounted[id]) {
            groupCounted[id] = 1;
            ++out._groupCount;
        }
    }
    const auto [it, added] = groupListIds.emplace(std::move(key), std::uint32_t(out._groupLists.size()));
    if (added)
        out._groupLists.push_back(std::move(ids));
    return it->second;
}

void M3uReader::State::line(std::string_view raw) {
    // The byte order mark has to go before the first line is judged, or "#EXTM3U" would not start
    // with "#".
    if (firstLine && raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    firstLine = false;
    std::string_view text = trimmed(raw);
    if (text.empty())
        return;
    // The encoding is decided line by line, so one bad line does not change how the others are
    // read. The view then points into mended and holds until the next line is repaired.
    if (!simdjson::validate_utf8(text.data(), text.size())) {
        appendCp1252AsUtf8(text, mended);
        text = mended;
    }
    // Blank lines have returned already, so an #EXTM3U after them still counts as first. One
    // further down is ignored and cannot change the list-wide values halfway.
    const bool first = !sawContent;
    sawContent = true;
    if (text.front() != '#') {
        sawEntryLine = true;
        address(text);
        return;
    }
    std::size_t tagEnd = 0;
    while (tagEnd < text.size() && text[tagEnd] != ':' && !isSpace(text[tagEnd]))
        ++tagEnd;
    const std::string_view tag = text.substr(0, tagEnd);
    std::string_view rest = text.substr(tagEnd);
    if (!rest.empty() && rest.front() == ':')
        rest.remove_prefix(1);
    if (equalsIgnoringCase(tag, "#EXTINF")) {
        sawEntryLine = true;
        if (haveExtinf)
            ++out._skipped; // an #EXTINF that never got its address
        haveExtinf = true;
        // Options seen before an #EXTINF are dropped here, so only those between it and its
        // address apply.
        resetOptions();
        readAttributes(extinf.reset(rest), true, extinf);
    } else if (equalsIgnoringCase(tag, "#EXTM3U")) {
        if (first)
            header_(rest);
    } else {
        option(tag, rest);
    }
}

void M3uReader::State::header_(std::string_view rest) {
    readAttributes(header.reset(rest), false, header);
    // Both keys are read, and each may hold several addresses parted by "," or ";". Guides keep
    // their order without duplicates, and whatever is not http or https is left out.
    for (const Key key : {UrlTvg, XTvgUrl}) {
        if (!header[key])
            continue;
        std::string_view list = *header[key];
        while (!list.empty()) {
            const std::size_t end = std::min(list.find_first_of(",;"), list.size());
            const std::string_view address = trimmed(list.substr(0, end));
            list.remove_prefix(std::min(end + 1, list.size()));
            if (address.empty() || !isWebScheme(schemeOf(address)))
                continue;
            if (std::find(out._guides.begin(), out._guides.end(), address) == out._guides.end())
                out._guides.emplace_back(address);
        }
    }
    // The shift and day count are parsed once here and serve as defaults for entries that bring no
    // usable value of their own.
    if (header[TvgShift])
        listShift = hours(*header[TvgShift]);
    out._shift = listShift;
    if (header[CatchupDays])
        listDays = wholeNumber(trimmed(*header[CatchupDays]));
}

// Gathers what stands between an #EXTINF and its address. The first non-empty value of a kind
// wins, and tags that are not named here are ignored.
void M3uReader::State::option(std::string_view tag, std::string_view value) {
    value = trimmed(value);
    if (equalsIgnoringCase(tag, "#EXTGRP")) {
        if (!extgrp && !value.empty())
            extgrp = std::string(value);
    } else if (equalsIgnoringCase(tag, "#EXTVLCOPT")) {
        const std::size_t eq = value.find('=');
        if (eq == std::string_view::npos)
            return;
        const std::string_view key = trimmed(value.substr(0, eq)), v = trimmed(value.substr(eq + 1));
        if (v.empty())
            return;
        if (equalsIgnoringCase(key, "http-user-agent") && !vlcUserAgent)
            vlcUserAgent = std::string(v);
        else if (equalsIgnoringCase(key, "http-referrer") && !vlcReferrer)
            vlcReferrer = std::string(v);
    } else if (equalsIgnoringCase(tag, "#KODIPROP")) {
        const std::size_t eq = value.find('=');
        if (eq == std::string_view::npos)
            return;
        const std::string_view key = trimmed(value.substr(0, eq));
        // Keys carry a prefix that names the add-on, so only their ending is compared. The value
        // is not kept, just the fact that there is one.
        if (!trimmed(value.substr(eq + 1)).empty() &&
            (endsWithIgnoringCase(key, "license_type") || endsWithIgnoringCase(key, "license_key")))
            licensed = true;
    }
}

// Closes an entry: collects each value from its sources in order of priority, then packs them. An
// address without an #EXTINF is an entry too, with an empty set of attributes. The early returns
// for unusable addresses come before anything is stored, so a skipped entry leaves no texts in the
// tables.
void M3uReader::State::address(std::string_view text) {
    const bool fromExtinf = haveExtinf;
    haveExtinf = false;
    static const Attributes none;
    const Attributes& a = fromExtinf ? extinf : none;
    using Text = std::optional<std::string_view>;
    const bool isLicensed = licensed;
    const auto groupLine = std::move(extgrp);
    const auto optionAgent = std::move(vlcUserAgent), optionReferrer = std::move(vlcReferrer);
    // Moving from an optional leaves it engaged, so it still has to be reset. This happens before
    // the early returns so that a skipped address does not pass its options on to the next entry.
    resetOptions();

    // The address, and the request headers after its first '|'.
    const std::size_t bar = text.find('|');
    const std::string_view written = trimmed(text.substr(0, bar));
    std::optional<std::string> headerAgent, headerReferrer;
    if (bar != std::string_view::npos) {
        std::string_view list = text.substr(bar + 1);
        while (!list.empty()) {
            // Items are parted by "&" or "|" and split at their first "=". Decoding comes last, so
            // an escaped "&" (%26) stays inside its value.
            const std::size_t end = std::min(list.find_first_of("&|"), list.size());
            const std::string_view item = list.substr(0, end);
            list.remove_prefix(std::min(end + 1, list.size()));
            const std::size_t eq = item.find('=');
            if (eq == std::string_view::npos)
                continue;
            const std::string_view key = trimmed(item.substr(0, eq));
            std::string_view value = trimmed(item.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (value.empty())
                continue;
            if (equalsIgnoringCase(key, "User-Agent") && !headerAgent)
                headerAgent = percentDecoded(value);
            else if ((equalsIgnoringCase(key, "Referer") || equalsIgnoringCase(key, "Referrer")) &&
                     !headerReferrer)
                headerReferrer = percentDecoded(value);
        }
    }
    if (written.empty()) {
        ++out._skipped;
        return;
    }
    std::string url;
    const std::string_view scheme = schemeOf(written);
    if (!scheme.empty()) {
        if (!isKeptScheme(scheme)) {
            ++out._skipped;
            return;
        }
        url = std::string(written);
    } else {
        // A relative address needs the list's own address to be resolved; without one the entry is
        // skipped.
        if (base.empty()) {
            ++out._skipped;
            return;
        }
        url = resolved(base, written);
    }

    const PlaylistKind kind = kindOf(url);
    // The name may become a view into url, so url must not change from here on.
    std::string_view name = a.name;
    if (name.empty())
        name = a[TvgName] ? *a[TvgName] : lastPathSegment(url);

    // The groups, computed again only when they differ from the last entry's.
    groupKey.clear();
    if (a[GroupTitle]) {
        groupKey.push_back('t');
        groupKey.append(*a[GroupTitle]);
    }
    if (groupLine) {
        // A line cannot contain a line feed, so it marks clearly where the title ends: title
        // "News" with #EXTGRP "Kids" gives "tNews\nKids".
        groupKey.push_back('\n');
        groupKey.append(*groupLine);
    }
    if (!haveGroupList || groupKey != lastGroupKey) {
        std::vector<std::string> groups;
        if (a[GroupTitle]) {
            std::string_view list = *a[GroupTitle];
            // Splits at ";", trims, and drops empty and repeated names: "News; Sport;News" gives
            // News and Sport.
            while (true) {
                const std::size_t end = std::min(list.find(';'), list.size());
                const std::string_view group = trimmed(list.substr(0, end));
                if (!group.empty() && std::find(groups.begin(), groups.end(), group) == groups.end())
                    groups.emplace_back(group);
                if (end == list.size())
                    break;
                list.remove_prefix(end + 1);
            }
        }
        // #EXTGRP counts only when the title yields no group, and it is taken whole, without
        // splitting at ";".
        if (groups.empty() && groupLine)
            groups.push_back(*groupLine);
        groupListId = groupList(groups);
        lastGroupKey.swap(groupKey);
        haveGroupList = true;
    }

    std::optional<long long> number;
    if (a[TvgChno])
        number = wholeNumber(*a[TvgChno]);
    // A value that cannot be parsed is treated like a missing one and gives way to the list's
    // shift.
    std::optional<double> shift = a[TvgShift] ? hours(*a[TvgShift]) : std::nullopt;
    if (!shift)
        shift = listShift;

    // Catch-up: the entry's, else the list's.
    const Text ownMode = a[Catchup] ? a[Catchup] : a[CatchupType];
    const Text source = a[CatchupSource] ? a[CatchupSource] : header[CatchupSource];
    std::optional<std::string> mode;
    if (ownMode)
        mode = lowered(trimmed(*ownMode));
    else if (header[Catchup])
        mode = lowered(trimmed(*header[Catchup]));
    else if (source)
        mode = "default";
    // A mode of blanks only switches catch-up off for the entry; the list's mode is not tried
    // again, since the choice was made above.
    if (mode && mode->empty())
        mode.reset();
    std::optional<long long> days;
    for (const Key key : {CatchupDays, Timeshift, TvgRec})
        if (!days && a[key])
            days = wholeNumber(trimmed(*a[key]));
    if (!days)
        days = listDays;

    const Text ownAgent = a[HttpUserAgent] ? a[HttpUserAgent] : a[UserAgent];
    const Text ownReferrer = a[HttpReferrer] ? a[HttpReferrer] : a[Referrer];
    auto view = [](const std::optional<std::string>& text) { return text ? Text(*text) : std::nullopt; };
    // The entry's attribute goes before the #EXTVLCOPT line, and that before the header behind
    // "|".
    const Text userAgent = ownAgent ? ownAgent : optionAgent ? view(optionAgent) : view(headerAgent);
    const Text referrer = ownReferrer      ? ownReferrer
                          : optionReferrer ? view(optionReferrer)
                                           : view(headerReferrer);

    // Pack the record.
    std::uint32_t flags = std::uint32_t(kind) << KindShift;
    const bool tvgNameIsName = a[TvgName] && *a[TvgName] == name;
    flags |= a[TvgId] ? HasTvgId : 0;
    flags |= a[TvgName] ? (tvgNameIsName ? TvgNameIsName : HasTvgName) : 0;
    flags |= a[TvgLogo] ? HasLogo : 0;
    flags |= number ? HasNumber : 0;
    flags |= shift ? HasShift : 0;
    flags |= mode ? HasCatchup : 0;
    // Source and days are written only along with a mode, because entry() looks for them only
    // inside the catch-up part.
    flags |= mode && source ? HasCatchupSource : 0;
    flags |= mode && days ? HasCatchupDays : 0;
    flags |= userAgent ? HasUserAgent : 0;
    flags |= referrer ? HasReferrer : 0;
    flags |= isLicensed ? IsProtected : 0;

    std::string& r = record;
    r.clear();
    putVarint(r, flags);
    putText(r, name, false);
    // An address and a logo are stored as a folder (shared when it repeats) and the rest. Lists
    // hold runs of one folder, so the last one is remembered.
    auto putSplit = [&](std::string_view whole, LastShared& last) {
        // The slash stays with the folder, so joining both parts restores the text exactly:
        // "/live/u/p/12.ts" is "/live/u/p/" and "12.ts". Without a slash the folder is empty.
        const std::size_t slash = whole.rfind('/');
        const std::string_view folder =
            slash == std::string_view::npos ? std::string_view() : whole.substr(0, slash + 1);
        const std::string_view rest = whole.substr(folder.size());
        if (folder != last.text || !last.valid) {
            last.text.assign(folder);
            // Very short folders are written in place, where they take hardly more room than an
            // id. A folder refused by a full table is written in place too.
            last.id = folder.size() > 4 ? share(folder, false) : std::nullopt;
            last.valid = true;
        }
        if (last.id)
            putVarint(r, (std::uint64_t(*last.id) << 1) | 1);
        else
            putText(r, folder, false);
        putText(r, rest, false);
    };
    putSplit(url, lastUrlFolder);
    putVarint(r, groupListId);
    if (a[TvgId])
        putText(r, *a[TvgId], false);
    if (flags & HasTvgName)
        putText(r, *a[TvgName], false);
    if (a[TvgLogo])
        putSplit(*a[TvgLogo], lastLogoFolder);
    if (number)
        putVarint(r, std::uint64_t(*number));
    if (shift) {
        char bytes[sizeof(double)];
        // The shift is copied as the raw bytes of the double, since a record has no alignment;
        // entry() copies them back the same way.
        std::memcpy(bytes, &*shift, sizeof bytes);
        r.append(bytes, sizeof bytes);
    }
    if (mode) {
        putText(r, *mode, true);
        if (source)
            putText(r, *source, true);
        if (days)
            putVarint(r, std::uint64_t(*days));
    }
    if (userAgent)
        putText(r, *userAgent, true);
    if (referrer)
        putText(r, *referrer, true);
    out.append(r);
    // The counters are indexed by the kind's value and rise only for entries that were really
    // stored.
    ++out._counts[int(kind)];
}

M3uReader::M3uReader(std::string baseAddress, std::uint64_t maxBytes, std::string tooLargeMessage)
    : _s(std::make_unique<State>()) {
    setBaseAddress(std::move(baseAddress));
    _s->maxBytes = maxBytes;
    _s->tooLargeMessage = std::move(tooLargeMessage);
}

M3uReader::~M3uReader() = default;

void M3uReader::setBaseAddress(std::string baseAddress) {
    // Another kind of address, such as a local path, is kept as empty, which address() takes to
    // mean that relative entries cannot be resolved.
    _s->base = isWebScheme(schemeOf(baseAddress)) ? std::move(baseAddress) : std::string();
}

// Ends a line at LF, CR or CR LF, wherever the chunks are cut. Whole lines are read straight from
// the caller's bytes; only a line that spans chunks is gathered in pending.
void M3uReader::feed(std::string_view bytes) {
    State& s = *_s;
    s.fed += bytes.size();
    // The limit is tested before the chunk is read, so no line of the chunk that goes over it is
    // handled. A maxBytes of 0 means no limit.
    if (s.maxBytes && s.fed > s.maxBytes)
        throw PlaylistException(s.tooLargeMessage);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // The CR at the end of the last chunk has already ended its line, so an LF that opens this one
    // belongs to it.
    if (p != end && s.afterCR && *p == '\n')
        ++p;
    s.afterCR = false;
    // The next CR is looked for once per stretch, not once per line: most lists have none.
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)));
    while (p != end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        // A CR behind p was used up, so the next one is searched for. A null cr means there is
        // none in the rest of the chunk, and it stays null.
        if (cr && cr < p)
            cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)));
        const char* eol = cr && (!lf || cr < lf) ? cr : lf;
        if (!eol) {
            s.pending.append(p, std::size_t(end - p));
            return;
        }
        if (s.pending.empty()) {
            s.line(std::string_view(p, std::size_t(eol - p)));
        } else {
            s.pending.append(p, std::size_t(eol - p));
            s.line(s.pending);
            s.pending.clear();
        }
        p = eol + 1;
        if (*eol == '\r') {
            if (p == end)
                s.afterCR = true;
            else if (*p == '\n')
                ++p;
        }
    }
}

Playlist M3uReader::finish() {
    State& s = *_s;
    // A last line without a line end is still waiting here. It has to be read before the test
    // below, as it may be the address the open #EXTINF needs.
    if (!s.pending.empty()) {
        s.line(s.pending);
        s.pending.clear();
    }
    if (s.haveExtinf) {
        ++s.out._skipped;
        s.haveExtinf = false;
    }
    // One #EXTINF or address line is enough to pass, even if all entries were skipped; the result
    // may then be empty.
    if (!s.sawEntryLine)
        throw PlaylistException(noEntriesMessage);
    Playlist list = std::move(s.out);
    list.trimLastBlock();
    list._offsets.shrink_to_fit();
    // The order is kept, so an id that was a position in the deque is the same position here. The
    // moves leave the keys of sharedIds pointing at emptied strings, so that map is cleared too.
    // The reader is spent afterwards: ids it still remembers refer to tables that were handed
    // over.
    list._shared.assign(std::make_move_iterator(s.sharedTexts.begin()),
                        std::make_move_iterator(s.sharedTexts.end()));
    s.sharedIds.clear();
    s.sharedTexts.clear();
    s.groupListIds.clear();
    return list;
}

Playlist readPlaylist(std::string_view bytes, std::string baseAddress) {
    M3uReader reader(std::move(baseAddress));
    reader.feed(bytes);
    return reader.finish();
}

// ---- Reading a packed entry back ----------------------------------------------------------------

namespace {

// Walks through one record, with p moving past each field as it is read. Fields have no labels, so
// skipping one or reading out of turn makes all later ones wrong.
struct RecordReader {
    const char* p;
    const std::vector<std::string>& shared;

    // Undoes putText. A shared text moves p past its id only; a text in place moves it past the
    // bytes as well. The view points into the list's own memory.
    std::string_view text() {
        const std::uint64_t v = getVarint(p);
        if (v & 1)
            return shared[std::size_t(v >> 1)];
        const std::string_view out(p, std::size_t(v >> 1));
        p += out.size();
        return out;
    }
    // Undoes putSplit: the folder comes first, the rest second.
    std::string split() {
        std::string out(text());
        out += text();
        return out;
    }
};

} // namespace

// Copies a record into the current block, or a new one if it does not fit, so a record never spans
// blocks and blocks never move.
void Playlist::append(std::string_view record) {
    constexpr std::size_t firstBlock = 64 * 1024, largestBlock = 4 * 1024 * 1024;
    if (_blocks.empty() || _blockUsed + record.size() > _blockSize) {
        // Blocks double from 64 KiB up to 4 MiB, so small lists stay small and large ones need few
        // allocations. A record larger than that gets a block of its own size.
        _blockSize = std::max(std::min(std::max(_blockSize * 2, firstBlock), largestBlock), record.size());
        _blocks.emplace_back(new char[_blockSize]);
        _blockBytes += _blockSize;
        _blockUsed = 0;
    }
    std::memcpy(_blocks.back().get() + _blockUsed, record.data(), record.size());
    // The upper 32 bits hold the block and the lower 32 the place in it: block 2 at byte 16 is
    // 0x200000010.
    _offsets.push_back((std::uint64_t(_blocks.size() - 1) << 32) | _blockUsed);
    _blockUsed += record.size();
}

// The last block's room that no record took is given back.
void Playlist::trimLastBlock() {
    if (_blocks.empty() || _blockUsed == _blockSize)
        return;
    // At least one byte is allocated even if nothing was used. Offsets count from the block's
    // start, so they stay right after the copy.
    std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(_blockUsed, 1)]);
    std::memcpy(exact.get(), _blocks.back().get(), _blockUsed);
    _blocks.back() = std::move(exact);
    _blockBytes -= _blockSize - _blockUsed;
    _blockSize = _blockUsed;
}

// Reads only the leading flags, which makes it much cheaper than entry() when nothing but the kind
// is wanted.
PlaylistKind Playlist::kind(std::size_t index) const {
    const char* p = record(index);
    return PlaylistKind((getVarint(p) >> KindShift) & 3);
}

// Builds an entry with its own copies of the texts. The reads follow the order in which
// State::address packed the fields, each guarded by the flag set there.
PlaylistEntry Playlist::entry(std::size_t index) const {
    RecordReader r{record(index), _shared};
    const auto flags = std::uint32_t(getVarint(r.p));
    PlaylistEntry e;
    e.kind = PlaylistKind((flags >> KindShift) & 3);
    e.name = std::string(r.text());
    e.url = r.split();
    // The list's id is always present, even for an entry without groups, whose list is empty.
    for (const std::uint32_t id : _groupLists[std::size_t(getVarint(r.p))])
        e.groups.push_back(_shared[id]);
    if (flags & HasTvgId)
        e.tvgId = std::string(r.text());
    if (flags & HasTvgName)
        e.tvgName = std::string(r.text());
    else if (flags & TvgNameIsName)
        e.tvgName = e.name;
    if (flags & HasLogo)
        e.logo = r.split();
    if (flags & HasNumber)
        e.number = (long long)getVarint(r.p);
    if (flags & HasShift) {
        double shift;
        // The bytes may lie at an odd address, so they are copied out instead of being read
        // through a double pointer.
        std::memcpy(&shift, r.p, sizeof shift);
        r.p += sizeof shift;
        e.shift = shift;
    }
    if (flags & HasCatchup) {
        PlaylistCatchup c;
        c.mode = std::string(r.text());
        if (flags & HasCatchupSource)
            c.source = std::string(r.text());
        if (flags & HasCatchupDays)
            c.days = (long long)getVarint(r.p);
        e.catchup = std::move(c);
    }
    if (flags & HasUserAgent)
        e.userAgent = std::string(r.text());
    if (flags & HasReferrer)
        e.referrer = std::string(r.text());
    e.isProtected = flags & IsProtected;
    return e;
}

// An estimate from capacities, since unused room is held as well. It does not count what the
// allocator adds.
std::size_t Playlist::heldBytes() const {
    std::size_t bytes = _blockBytes + _blocks.capacity() * sizeof(void*) +
                        _offsets.capacity() * sizeof(std::uint64_t) +
                        _shared.capacity() * sizeof(std::string);
    for (const auto& text : _shared)
        bytes += text.capacity() > 15 ? text.capacity() + 1 : 0;
    for (const auto& list : _groupLists)
        bytes += sizeof list + list.capacity() * sizeof(std::uint32_t);
    for (const auto& guide : _guides)
        bytes += guide.capacity();
    return bytes;
}
