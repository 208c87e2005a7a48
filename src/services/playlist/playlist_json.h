/*
 * Turns a playlist's totals and its single entries into JSON objects with a fixed key order. A
 * value the list did not give is written as null instead of being left out, so objects of one sort
 * carry the same keys.
 */
#pragma once

// A read playlist as JSON lines: the summary, then one object per kept entry (what orv-cli prints).

#include "services/playlist/m3u_reader.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace playlist_json {

using Json = nlohmann::ordered_json;

inline Json optionalText(const std::optional<std::string>& text) {
    // Both branches are spelled as Json because the conditional operator needs one common type.
    return text ? Json(*text) : Json(nullptr);
}

// Hours as a JSON number: whole ones as integers.
inline Json hours(const std::optional<double>& value) {
    if (!value)
        return nullptr;
    // The bound keeps the cast within the range of long long and also turns infinities away: 2.0
    // is written as 2, while 5.5 stays 5.5.
    if (std::floor(*value) == *value && std::fabs(*value) < 1e15)
        return (long long)*value;
    return *value;
}

inline Json summary(const Playlist& list) {
    return Json{{"entries", list.size()},       {"live", list.liveCount()},    {"movies", list.movieCount()},
                {"series", list.seriesCount()}, {"groups", list.groupCount()}, {"skipped", list.skipped()},
                {"guides", list.guides()},      {"shift", hours(list.shift())}};
}

// The caller passes the index because an unpacked entry does not know its own position.
inline Json entry(std::size_t index, const PlaylistEntry& e) {
    Json catchup = nullptr;
    if (e.catchup)
        catchup = Json{{"mode", e.catchup->mode},
                       {"source", optionalText(e.catchup->source)},
                       {"days", e.catchup->days ? Json(*e.catchup->days) : Json(nullptr)}};
    return Json{{"index", index},
                {"name", e.name},
                {"groups", e.groups},
                {"kind", playlistKindName(e.kind)},
                {"url", e.url},
                {"tvg_id", optionalText(e.tvgId)},
                {"tvg_name", optionalText(e.tvgName)},
                {"logo", optionalText(e.logo)},
                {"number", e.number ? Json(*e.number) : Json(nullptr)},
                {"shift", hours(e.shift)},
                {"catchup", catchup},
                {"user_agent", optionalText(e.userAgent)},
                {"referrer", optionalText(e.referrer)},
                {"protected", e.isProtected}};
}

} // namespace playlist_json
