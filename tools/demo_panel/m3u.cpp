/*
 * Renders a catalogue as extended M3U text by appending to one string. Both writers first turn
 * category records into id-to-name maps, then walk the records in catalogue order and give each
 * one an #EXTINF line followed by an address line. Names go through the helpers on the way, so a
 * quote or a line break in a name cannot upset the line structure. Nothing is kept between calls
 * and the catalogue is only read.
 */
#include "m3u.h"

#include "xmltv.h"

#include <map>

namespace m3u {

namespace {

// Lets a record find its group title without a scan of the category list. With a duplicate id the
// later category wins, as the assignment overwrites.
std::map<std::string, std::string> names(const std::vector<CategoryRecord>& categories) {
    std::map<std::string, std::string> out;
    for (const auto& c : categories)
        out[c.id] = c.name;
    return out;
}

// A value inside double quotes: M3U has no escape, so a quote would end it.
std::string quoted(std::string text) {
    // The name A "B" C comes out as "A 'B' C".
    for (char& c : text)
        if (c == '"' || c == '\n' || c == '\r')
            c = '\'';
    return "\"" + text + "\"";
}

// The title after the comma runs to the end of the line, so a line break in it would push its rest
// into the place of the address.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::string episodeName(const SeriesRecord& s, const SeasonRecord& season, const EpisodeRecord& e) {
    // Season 1, episode 3 of X gives "X S01E03". %02d pads but does not cut, so episode 112 gives
    // E112.
    char code[32];
    std::snprintf(code, sizeof code, " S%02dE%02d", season.number, e.episodeNum);
    return s.name + code;
}

} // namespace

std::string panelPlaylist(const Catalogue& catalogue, const std::string& base, const std::string& username,
                          const std::string& password, bool plus, const std::string& liveExtension) {
    const std::string credentials = username + "/" + password + "/";
    std::string out = "#EXTM3U";
    if (plus)
        out += " url-tvg=" + quoted(base + "/xmltv.php?username=" + username + "&password=" + password);
    out += "\n";
    // Callers build the attributes in both forms; they are written only with `plus`. A length of
    // -1 means none is stated.
    auto entry = [&](const std::string& attributes, const std::string& name, const std::string& address) {
        out += "#EXTINF:-1";
        if (plus)
            out += attributes;
        out += "," + oneLine(name) + "\n" + address + "\n";
    };
    const auto live = names(catalogue.liveCategories), vod = names(catalogue.vodCategories),
               series = names(catalogue.seriesCategories);
    // A missing icon or an unlisted category gives an empty value here, so the entries all carry
    // the same attributes.
    for (const auto& ch : catalogue.channels)
        entry(" tvg-id=" + quoted(ch.epgChannelId) + " tvg-name=" + quoted(ch.name) +
                  " tvg-logo=" + quoted(ch.iconPath.empty() ? "" : base + ch.iconPath) +
                  " group-title=" + quoted(live.count(ch.categoryId) ? live.at(ch.categoryId) : ""),
              ch.name, base + "/live/" + credentials + std::to_string(ch.streamId) + "." + liveExtension);
    for (const auto& m : catalogue.movies)
        entry(" tvg-id=\"\" tvg-name=" + quoted(m.name) +
                  " tvg-logo=" + quoted(m.iconPath.empty() ? "" : base + m.iconPath) +
                  " group-title=" + quoted(vod.count(m.categoryId) ? vod.at(m.categoryId) : ""),
              m.name,
              base + "/movie/" + credentials + std::to_string(m.streamId) + "." +
                  m.containerExtension.value_or("mp4"));
    // The address holds the episode's own id, while picture and group come from the series.
    for (const auto& s : catalogue.series)
        for (const auto& season : s.seasons)
            for (const auto& e : season.episodes)
                entry(" tvg-id=\"\" tvg-name=" + quoted(episodeName(s, season, e)) +
                          " tvg-logo=" + quoted(s.coverPath.empty() ? "" : base + s.coverPath) +
                          " group-title=" + quoted(series.count(s.categoryId) ? series.at(s.categoryId) : ""),
                      episodeName(s, season, e),
                      base + "/series/" + credentials + std::to_string(e.id) + "." + e.containerExtension);
    return out;
}

std::string standalonePlaylist(const Catalogue& catalogue, const std::string& base,
                               const std::string& username, const std::string& password) {
    std::string out = "#EXTM3U url-tvg=" + quoted(base + "/epg.xml.gz") + "\n";
    const auto live = names(catalogue.liveCategories);
    for (const auto& ch : catalogue.channels) {
        out += "#EXTINF:-1 tvg-id=" + quoted(xmltv::channelId(ch)) + " tvg-name=" + quoted(ch.name);
        if (!ch.iconPath.empty())
            out += " tvg-logo=" + quoted(base + ch.iconPath);
        if (live.count(ch.categoryId))
            out += " group-title=" + quoted(live.at(ch.categoryId));
        // The bracketed fields stay as they are for the player to fill in; {duration:60} is the
        // length in units of 60 seconds.
        if (ch.tvArchive)
            out += " catchup=\"default\" catchup-days=\"" + std::to_string(ch.tvArchiveDuration) +
                   "\" catchup-source=" +
                   quoted(base + "/streaming/timeshift.php?username=" + username + "&password=" + password +
                          "&stream=" + std::to_string(ch.streamId) +
                          "&start={Y}-{m}-{d}:{H}-{M}&duration={duration:60}");
        out += "," + oneLine(ch.name) + "\nlive/" + username + "/" + password + "/" +
               std::to_string(ch.streamId) + ".ts\n";
    }
    return out;
}

} // namespace m3u
