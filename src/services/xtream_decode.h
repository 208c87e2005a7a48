#pragma once

// The decoders the panel client applies to panel answers, usable on any thread (the client's
// workers, the fuzz targets and the tests call them directly). Each throws OrvException on a wrong
// shape; records themselves never fail on missing keys or loose types. Only sources include this
// header: it brings in the JSON parser.
#include "core/panel_json.h"
#include "services/xtream_api.h"

#include <QByteArray>
#include <QDateTime>
#include <vector>

namespace xtream_decode {
// Turns an answer's body into text by its Content-Type, strictly (as decodeBody does), and parses
// it with the calling thread's parser. UTF-8 bodies are validated in place instead of copied.
panel_json::Element parseBody(const QByteArray& body, const QByteArray& contentType);
// A list answer: anything but an array is an empty list; an element that is not an object fails.
template <typename T> std::vector<T> list(panel_json::Element root) {
    std::vector<T> records;
    if (!root.is_array())
        return records;
    const panel_json::Array array = root.get_array().value_unsafe();
    records.reserve(array.size());
    for (const panel_json::Element element : array)
        records.push_back(T::fromJson(panel_json::expectObject(element, "list element")));
    return records;
}
LoginResult login(panel_json::Object answer);
// Seasons sorted by number; "episodes" must be an object of arrays of objects (or null).
std::vector<Season> seriesInfo(panel_json::Object answer);
// The "epg_listings" array of an object, or a top-level array; anything else is no entries.
std::vector<EpgProgram> shortEpg(panel_json::Element root, const QDateTime& now);
// The tracks of "info.subtitles" then "movie_data.subtitles"; elements that are not objects with
// a "url" are skipped.
std::vector<SubtitleTrack> subtitles(panel_json::Object answer);
} // namespace xtream_decode
