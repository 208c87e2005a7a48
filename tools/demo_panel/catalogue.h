#pragma once

// A generated Xtream catalogue: deterministic from a seed, with the untidiness of real panels
// (ids as texts or numbers, ratings in every form, names with accents, emoji and markup-like text).
// The records below are what the panel sends; the JSON writers turn them into the panel's answers.
// Addresses are kept as paths on the panel ("/images/...", "/subtitles/..."): the answers carry
// them behind the panel's own address.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CatalogueOptions {
    std::uint64_t seed = 1;
    int channels = 300, movies = 600, series = 120;
    // Live categories filled in order before the rest are spread: the first sizes[0] channels all
    // go to the first live category, the next sizes[1] to the second, and so on (for measuring
    // large categories).
    std::vector<int> leadingLiveCategorySizes;
};

enum class CategoryKind { Live, Vod, Series };

struct CategoryRecord {
    std::string id;          // the id as the client reads it (its text form)
    bool idAsNumber = false; // sent as a JSON number instead of a text
    std::string name;
};

// How a value was sent: missing, null, a JSON text or a JSON number. `text` is the client-side
// text form for Text and Number.
struct LooseValue {
    enum class Kind { Missing, Null, Text, Number } kind = Kind::Missing;
    std::string text;
    bool present() const { return kind == Kind::Text || kind == Kind::Number; }
};

struct ChannelRecord {
    long long streamId = 0;
    bool idAsText = false; // "stream_id":"12" instead of 12
    int num = 0;
    std::string name;
    std::string iconPath; // path on the panel, "" for a channel without logo
    std::string epgChannelId;
    std::string categoryId;
    std::vector<std::string> categoryIds;
    bool tvArchive = false; // sent as 1 / 0 (a number or a text, see archiveAsText)
    bool archiveAsText = false;
    int tvArchiveDuration = 0;
    long long added = 0;
    // Guide shape: timestamps as JSON numbers instead of texts, or no timestamps at all (only the
    // "start"/"end" texts), or titles sent plain instead of Base64.
    bool guideTimestampsAsNumbers = false;
    bool guideWithoutTimestamps = false;
    bool guidePlainTitles = false;
};

struct SubtitleRecord {
    std::optional<std::string> language; // absent: the key is missing (the client names it "Unknown")
    std::string path;                    // path on the panel, e.g. /subtitles/movie/1000001/en.srt
};

struct MovieRecord {
    long long streamId = 0;
    bool idAsText = false;
    int num = 0;
    std::string name;
    std::string iconPath;
    std::string categoryId;
    std::vector<std::string> categoryIds;
    LooseValue rating;                             // "rating" as sent
    double rating5 = 0;                            // "rating_5based"
    std::optional<std::string> containerExtension; // absent: key missing (the client assumes mp4)
    long long added = 0;
    int year = 0;
    int durationSecs = 0;
    std::string plot;
    std::vector<SubtitleRecord> infoSubtitles;      // listed in "info"."subtitles"
    std::vector<SubtitleRecord> movieDataSubtitles; // listed in "movie_data"."subtitles"
    // Entries that the client must skip, sent after the good ones in "info"."subtitles": an
    // object without "url" and a plain text.
    bool junkSubtitleEntries = false;
    // Served as the film with two audio languages and two embedded subtitle tracks, and listing
    // subtitle files in awkward forms (DemoMedia::awkwardSubtitle).
    bool tracksFilm = false;
};

struct EpisodeRecord {
    long long id = 0;
    bool idAsText = true; // panels usually send "id":"123"
    int episodeNum = 0;
    int season = 0;
    std::string title;
    std::string containerExtension;
    // A path on the panel (the answer carries the full address, PanelServer::absolute);
    // absent: "direct_source":"" is sent.
    std::optional<std::string> directSource;
    int durationSecs = 0;
};

struct SeasonRecord {
    int number = 0;
    std::vector<EpisodeRecord> episodes;
};

struct SeriesRecord {
    long long seriesId = 0;
    bool idAsText = false;
    int num = 0;
    std::string name;
    std::string coverPath;
    std::optional<std::string> plot; // absent: key missing
    LooseValue rating;
    std::string categoryId;
    std::vector<std::string> categoryIds;
    long long lastModified = 0;
    std::vector<SeasonRecord> seasons;     // ascending by number
    bool seasonsOutOfOrder = false;        // the "episodes" object lists the last season first
    bool episodesAsEmptyArray = false;     // "episodes":[] as some panels send for an empty series
    std::vector<SubtitleRecord> subtitles; // listed in "info"."subtitles"
};

struct GuideEntry {
    long long start = 0, stop = 0;  // seconds since the Unix epoch
    std::string title, description; // decoded
};

struct Catalogue {
    CatalogueOptions options;
    std::vector<CategoryRecord> liveCategories, vodCategories, seriesCategories;
    std::vector<ChannelRecord> channels;
    std::vector<MovieRecord> movies;
    std::vector<SeriesRecord> series;

    // Where each episode sits (series, season, episode index), by episode id order.
    std::vector<std::array<int, 3>> episodeIndex;

    static Catalogue generate(const CatalogueOptions& options);

    const ChannelRecord* findChannel(long long streamId) const;
    const MovieRecord* findMovie(long long streamId) const;
    const SeriesRecord* findSeries(long long seriesId) const;
    const EpisodeRecord* findEpisode(long long episodeId) const;

    // Programmes of a channel around `now` (seconds since the epoch): a few that ended, the one
    // showing, and the next ones, at most `limit`. The same channel and time give the same guide.
    std::vector<GuideEntry> guide(const ChannelRecord& channel, long long now, int limit) const;
    // Every programme of a channel that starts in [from, to), walking from `from` (a midnight UTC
    // gives the same boundaries as guide()).
    std::vector<GuideEntry> schedule(const ChannelRecord& channel, long long from, long long to) const;
};

// The panel's JSON answers. `base` is the panel's own address ("http://127.0.0.1:port"), which
// icons and subtitle files point at. An empty category means every stream.
namespace panel_answers {
std::string categoriesJson(const std::vector<CategoryRecord>& categories);
std::string liveStreamsJson(const Catalogue& c, const std::string& base, const std::string& category = {});
std::string vodStreamsJson(const Catalogue& c, const std::string& base, const std::string& category = {});
std::string seriesJson(const Catalogue& c, const std::string& base, const std::string& category = {});
std::string seriesInfoJson(const Catalogue& c, const SeriesRecord& s, const std::string& base);
std::string vodInfoJson(const Catalogue& c, const MovieRecord& m, const std::string& base);
std::string shortEpgJson(const Catalogue& c, const ChannelRecord& ch, long long now, int limit);

// Helpers shared with the server.
void appendJsonString(std::string& out, std::string_view text, bool escapeSlash = true);
void appendJsonEscaped(std::string& out, std::string_view text, bool escapeSlash = true); // without quotes
std::string base64(std::string_view bytes);
// Local wall-clock text "YYYY-MM-DD HH:MM:SS" of an epoch second, as panels write guide times.
std::string localTimeText(long long epochSeconds);
} // namespace panel_answers
