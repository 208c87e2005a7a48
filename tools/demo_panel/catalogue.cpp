/*
 * Builds an invented catalogue of channels, films and series from a seed and writes it as the JSON
 * answers of a panel. Catalogue::generate makes the records; the find functions, schedule and
 * guide read them without changing them. An id is a base plus the record's position, so a lookup
 * is a subtraction and a range check, with an extra index for episodes. The panel_answers
 * functions pass the records through a small writer that appends to one string. The type and
 * presence of some fields vary from record to record, so a reader meets numbers, texts, nulls and
 * missing keys.
 */
#include "catalogue.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace {

// splitmix64: small, fast and the same on every platform (std distributions are not).
struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // From 0 to n - 1. For n of 0 or less it gives 0 without drawing, so the numbers that follow
    // do not shift. The remainder is taken on unsigned values, so the result is not negative.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // An entry that is listed twice is picked twice as often: two of the eight channel prefixes
    // are empty, so about a quarter of the plain names have none.
    template <class T, std::size_t N> const T& pick(const T (&items)[N]) { return items[below(int(N))]; }
};

// Every record gets its own stream of numbers, so a record does not change when the sizes of the
// catalogue do.
Rng recordRng(std::uint64_t seed, std::uint64_t kind, std::uint64_t index) {
    // The kind sits in the top byte and the index below it, so channel 5 and movie 5 start from
    // different values. The kinds in use are 1 for channels, 2 for movies, 3 for series and 4 for
    // programmes; another number for a kind would change all its records.
    Rng mix(seed * 0x100000001B3ull ^ (kind << 56) ^ index);
    mix.next();
    return Rng(mix.next());
}

// First id of each kind, which the find functions subtract again. Channels and series both count
// from 1, so an id means nothing without its kind. Channel ids meet the movie range after a
// million channels.
constexpr long long kChannelIdBase = 1;
constexpr long long kMovieIdBase = 1000001;
constexpr long long kSeriesIdBase = 1;
constexpr long long kEpisodeIdBase = 50000001;
constexpr long long kEpoch2022 = 1640995200; // a fixed "added" origin keeps generation deterministic

const char* const kLiveCategoryNames[] = {
    "UK | Sports HD",
    "<b>News</b> & <img src=x>",
    "Kids Zone",
    "Music Hits",
    "Radio FM",
    "Cinema Classics",
    "Documentaries",
    "Adult (18+)",
    "Entertainment",
    "FR | Divers",
    "Séries TV 24/7",
    "Amazon Prime Channels",
    "Disney Junior",
    "HBO Live",
    "Général",
    "🌍 International",
    "Português | Família",
    "Ελληνικά",
};
const char* const kVodCategoryNames[] = {
    "Movies 2024", "Film Noir",         "Cinéma Français", "Kids Movies",
    "Documentary", "Disney Collection", "HBO Originals",   "Amazon Prime Video",
    "Action",      "Comédie",           "🎬 New Releases",  "Sports Films",
};
const char* const kSeriesCategoryNames[] = {
    "Séries Netflix", "HBO Series",     "Kids Cartoons",       "Documentary Series", "Anime",
    "Télénovelas",    "News Magazines", "Entertainment Shows", "Música en Vivo",
};

const char* const kChannelPrefixes[] = {"UK: ", "FR | ", "PT: ", "US: ", "DE: ", "ES | ", "", ""};
const char* const kChannelWords[] = {
    "One",   "Sport",  "News",   "Cinema", "Kids",    "Music", "Discovery", "Nature", "History", "Comedy",
    "Drama", "Action", "Travel", "Food",   "Science", "Arena", "Premier",   "Vision", "Globo",   "Canal",
};
const char* const kChannelSuffixes[] = {" HD", " FHD", " 4K", " SD", " +1", "", ""};
const char* const kMessyChannelNames[] = {
    "<b>News</b> & <img src=x>",
    "Télé Café Ñoño",
    "🔥 Fire TV 🔥",
    "Ελληνική Τηλεόραση",
    "Русский Канал",
    "القناة العربية",
    "日本テレビ",
    "Tom & Jerry \"Classic\"",
    "Back\\slash TV",
    "   Padded Name   ",
};
const char* const kTitleAdjectives[] = {
    "Silent",   "Golden", "Last",    "Hidden",  "Broken", "Electric", "Frozen", "Crimson", "Lost", "Wild",
    "Midnight", "Secret", "Distant", "Burning", "Quiet",  "Infinite", "Café",   "Über",    "Niño", "São",
};
const char* const kTitleNouns[] = {
    "Harbour", "Empire",  "Garden",  "Horizon", "Protocol", "Kingdom",  "Voyage",
    "Signal",  "Mirror",  "River",   "Machine", "Summer",   "Frontier", "Legacy",
    "Orchard", "Station", "Mémoire", "Coração", "Straße",   "Fjord",
};
const char* const kMessyTitles[] = {
    "Amélie à Montréal",
    "🎬 Popcorn Night 🍿",
    "<i>Italic</i> & <script>alert(1)</script>",
    "Ça va? Ñandú & Çedilla",
    "東京物語",
    "Ünïcödé Ëverywhere",
    "Quote \"Unquote\"",
    "Ψυχή",
};
const char* const kLanguages[] = {"English", "Português", "Français", "Español", "Deutsch"};
const char* const kLanguageCodes[] = {"en", "pt", "fr", "es", "de"};
const char* const kProgrammeNames[] = {
    "Morning News",          "Journal de 20h", "Café da Manhã",       "Match of the Day",
    "Cartoon Hour",          "Top 40",         "Wildlife Specials",   "Late Night Talk",
    "Documentário: Oceanos", "Weather",        "Film: The Long Road", "Éxitos Musicales",
    "Kinder Stunde",         "Ελληνικά Νέα",   "Live: Final ⚽",
};

std::string pad2(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Takes one draw for the fallback and two for a messy text. The fallback is built by the caller
// beforehand, so its own draws are spent either way.
std::string messyOr(Rng& r, int percent, const char* const* messy, std::size_t count, std::string fallback) {
    if (r.chance(percent))
        return messy[r.below(int(count))];
    return fallback;
}

LooseValue looseRating(Rng& r) {
    LooseValue v;
    // Seven equal cases: two share the ordinary text rating, and the last one, 6, gives null. A
    // Number also keeps its digits as text, because loose writes them out without quotes.
    switch (r.below(7)) {
    case 0:
        v = {LooseValue::Kind::Text, "0"};
        break;
    case 1:
        v = {LooseValue::Kind::Text, "0.0"};
        break;
    case 2:
    case 3:
        v = {LooseValue::Kind::Text, std::to_string(r.between(1, 9)) + "." + std::to_string(r.below(10))};
        break;
    case 4:
        v = {LooseValue::Kind::Number, std::to_string(r.between(1, 9)) + "." + std::to_string(r.below(10))};
        break;
    case 5:
        v = {LooseValue::Kind::Missing, ""};
        break;
    default:
        v = {LooseValue::Kind::Null, ""};
        break;
    }
    return v;
}

// Halves a rating and cuts it to one decimal: "7.3" gives 36.5, then 36, then 3.6. A value that is
// not present counts as 0, as does a text that does not start with a number.
double ratingFiveBased(const LooseValue& v) {
    if (!v.present())
        return 0;
    double d = 0;
    std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
    return double(int(d * 5)) / 10.0; // one decimal, as panels round it
}

std::vector<CategoryRecord> makeCategories(const char* const* names, std::size_t count, int firstId) {
    std::vector<CategoryRecord> out;
    for (std::size_t i = 0; i < count; ++i) {
        CategoryRecord c;
        c.id = std::to_string(firstId + int(i));
        // The id is kept as text either way, and this just decides how categoriesJson writes it.
        // In the live list, positions 3, 8 and 13 are ids 4, 9 and 14.
        c.idAsNumber = (i % 5 == 3); // some panels send category ids as numbers
        c.name = names[i];
        out.push_back(std::move(c));
    }
    return out;
}

// The languages follow one another from a random start and wrap after five, so up to five tracks
// have different languages. With first at 4 and a count of 3 the files are de.srt, en.vtt and
// pt.srt.
std::vector<SubtitleRecord> subtitleSet(Rng& r, const std::string& dir, int count) {
    std::vector<SubtitleRecord> out;
    int first = r.below(5);
    for (int i = 0; i < count; ++i) {
        int lang = (first + i) % 5;
        SubtitleRecord s;
        if (!(i == 1 && r.chance(30)))
            s.language = kLanguages[lang];
        s.path = dir + "/" + kLanguageCodes[lang] + (i % 2 == 0 ? ".srt" : ".vtt");
        out.push_back(std::move(s));
    }
    return out;
}

// The category that `sizes` gives the channel at `index`, or -1 when it is spread as usual.
int leadingCategory(const std::vector<int>& sizes, int index, std::size_t categoryCount) {
    // end is the first index past category k. With sizes {3, 2}, indexes 0 to 2 give 0, 3 and 4
    // give 1, and 5 gives -1. A negative size counts as 0.
    int end = 0;
    for (std::size_t k = 0; k < sizes.size() && k < categoryCount; ++k) {
        end += std::max(0, sizes[k]);
        if (index < end)
            return int(k);
    }
    return -1;
}

} // namespace

// Fills the categories first, because each record picks from them, then channels, movies and
// series. Inside a record the order of the draws is part of the result: a draw that is added,
// removed or moved changes the fields drawn after it, throughout that kind.
Catalogue Catalogue::generate(const CatalogueOptions& options) {
    Catalogue c;
    c.options = options;
    const std::uint64_t seed = options.seed;
    c.liveCategories = makeCategories(kLiveCategoryNames, std::size(kLiveCategoryNames), 1);
    c.vodCategories = makeCategories(kVodCategoryNames, std::size(kVodCategoryNames), 101);
    c.seriesCategories = makeCategories(kSeriesCategoryNames, std::size(kSeriesCategoryNames), 201);

    // The primary category comes first in the list. About one record in ten draws a second one,
    // and if that is the same category it is dropped, so the list has no duplicates.
    auto pickCategories = [](Rng& r, const std::vector<CategoryRecord>& cats, std::string& primary,
                             std::vector<std::string>& all) {
        primary = cats[r.below(int(cats.size()))].id;
        all = {primary};
        if (r.chance(10)) {
            const std::string& extra = cats[r.below(int(cats.size()))].id;
            if (extra != primary)
                all.push_back(extra);
        }
    };

    // A negative count would turn into a huge size and make reserve throw; as 0 it gives an empty
    // list, and the loop does not run.
    c.channels.reserve(std::max(0, options.channels));
    for (int i = 0; i < options.channels; ++i) {
        Rng r = recordRng(seed, 1, i);
        ChannelRecord ch;
        ch.streamId = kChannelIdBase + i;
        ch.idAsText = r.chance(15);
        ch.num = i + 1;
        std::string plain = std::string(r.pick(kChannelPrefixes)) + r.pick(kChannelWords) + " " +
                            std::to_string(r.between(1, 9)) + r.pick(kChannelSuffixes);
        ch.name = messyOr(r, 8, kMessyChannelNames, std::size(kMessyChannelNames), plain);
        if (!r.chance(10))
            ch.iconPath = "/images/live/" + std::to_string(ch.streamId) + ".png";
        ch.epgChannelId = r.chance(10) ? "" : "ch" + std::to_string(ch.streamId) + ".demo";
        pickCategories(r, c.liveCategories, ch.categoryId, ch.categoryIds);
        // Applied after pickCategories has made its draws, so the fields that follow are the same
        // with and without leading sizes. It also replaces a second category.
        if (const int lead = leadingCategory(options.leadingLiveCategorySizes, i, c.liveCategories.size());
            lead >= 0) {
            ch.categoryId = c.liveCategories[std::size_t(lead)].id;
            ch.categoryIds = {ch.categoryId};
        }
        ch.tvArchive = r.chance(25);
        ch.archiveAsText = r.chance(40);
        ch.tvArchiveDuration = ch.tvArchive ? r.between(1, 7) : 0;
        ch.added = kEpoch2022 + r.below(60'000'000);
        ch.guideTimestampsAsNumbers = r.chance(20);
        // The two guide oddities exclude each other, so shortEpgJson has three cases: timestamps
        // as numbers, as texts, or none at all.
        ch.guideWithoutTimestamps = !ch.guideTimestampsAsNumbers && r.chance(10);
        ch.guidePlainTitles = r.chance(10);
        c.channels.push_back(std::move(ch));
    }

    c.movies.reserve(std::max(0, options.movies));
    for (int i = 0; i < options.movies; ++i) {
        Rng r = recordRng(seed, 2, i);
        MovieRecord m;
        m.streamId = kMovieIdBase + i;
        m.idAsText = r.chance(15);
        m.num = i + 1;
        m.year = r.between(1950, 2025);
        std::string plain = std::string(r.pick(kTitleAdjectives)) + " " + r.pick(kTitleNouns);
        // The name ends in a space and the year in brackets, seven characters, which writeMovie
        // cuts off again for the title.
        m.name =
            messyOr(r, 6, kMessyTitles, std::size(kMessyTitles), plain) + " (" + std::to_string(m.year) + ")";
        if (!r.chance(5))
            m.iconPath = "/images/movie/" + std::to_string(m.streamId) + ".jpg";
        pickCategories(r, c.vodCategories, m.categoryId, m.categoryIds);
        m.rating = looseRating(r);
        m.rating5 = ratingFiveBased(m.rating);
        int ext = r.below(10);
        // Of ten possible draws, six give mp4 and three mkv; the last leaves the extension unset,
        // and the writers then omit the key.
        if (ext < 6)
            m.containerExtension = "mp4";
        else if (ext < 9)
            m.containerExtension = "mkv";
        m.added = kEpoch2022 + r.below(60'000'000);
        m.durationSecs = 180; // the served file's length
        m.plot = "A story of " + std::string(r.pick(kTitleNouns)) + " and " + r.pick(kTitleNouns) + ".";
        const std::string dir = "/subtitles/movie/" + std::to_string(m.streamId);
        // These depend on the position and not on chance, so the same films have them under any
        // seed: movie 0 has all three kinds, movie 4 just the first and movie 12 the first two.
        if (i % 4 == 0)
            m.infoSubtitles = subtitleSet(r, dir, r.between(1, 3));
        if (i % 12 == 0)
            m.movieDataSubtitles = {SubtitleRecord{std::string("Italiano"), dir + "/it.srt"}};
        m.junkSubtitleEntries = (i % 8 == 0);
        c.movies.push_back(std::move(m));
    }
    // The second movie is the film with several tracks of its own, whatever the catalogue's size
    // (the first one keeps the subtitle files every catalogue starts with).
    if (c.movies.size() > 1) {
        MovieRecord& film = c.movies[1];
        film.tracksFilm = true;
        film.name = "Tracks of Babel (2024)";
        film.containerExtension = "mkv";
        const std::string dir = "/subtitles/movie/" + std::to_string(film.streamId);
        // The French name is split after \xA7 because a hex escape takes in each hex digit that
        // follows, and the a of "ais" is one.
        film.infoSubtitles = {{std::string("English (UTF-8, no charset)"), dir + "/utf8_plain.srt"},
                              {std::string("Fran\xC3\xA7"
                                           "ais (Windows-1252)"),
                               dir + "/cp1252.srt"},
                              {std::string("Deutsch (UTF-16)"), dir + "/utf16.srt"},
                              {std::string("English (WebVTT)"), dir + "/styled.vtt"}};
        film.movieDataSubtitles.clear();
        film.junkSubtitleEntries = false;
    }

    // One counter runs through all series, so an episode's id is kEpisodeIdBase plus its position
    // in episodeIndex, which is what findEpisode relies on. An episode's id therefore changes when
    // an earlier series gets more episodes.
    long long episodeId = kEpisodeIdBase;
    c.series.reserve(std::max(0, options.series));
    for (int i = 0; i < options.series; ++i) {
        Rng r = recordRng(seed, 3, i);
        SeriesRecord s;
        s.seriesId = kSeriesIdBase + i;
        s.idAsText = r.chance(15);
        s.num = i + 1;
        std::string plain = std::string("The ") + r.pick(kTitleAdjectives) + " " + r.pick(kTitleNouns);
        s.name = messyOr(r, 6, kMessyTitles, std::size(kMessyTitles), plain);
        if (!r.chance(5))
            s.coverPath = "/images/series/" + std::to_string(s.seriesId) + ".jpg";
        if (!r.chance(15))
            s.plot = "Season after season, " + std::string(r.pick(kTitleAdjectives)) + " lives collide.";
        s.rating = looseRating(r);
        pickCategories(r, c.seriesCategories, s.categoryId, s.categoryIds);
        s.lastModified = kEpoch2022 + r.below(60'000'000);
        s.seasonsOutOfOrder = r.chance(20);
        // One series in the catalogue comes without episodes, answered the way such panels do.
        s.episodesAsEmptyArray = (i == 7);
        if (!s.episodesAsEmptyArray) {
            int seasons = r.between(2, 4);
            for (int n = 1; n <= seasons; ++n) {
                SeasonRecord season;
                season.number = n;
                int episodes = r.between(3, 8);
                for (int e = 1; e <= episodes; ++e) {
                    EpisodeRecord ep;
                    ep.id = episodeId++;
                    ep.idAsText = !r.chance(20);
                    ep.episodeNum = e;
                    ep.season = n;
                    ep.title = s.name + " - S" + pad2(n) + "E" + pad2(e);
                    ep.containerExtension = r.chance(50) ? "mkv" : "mp4";
                    ep.durationSecs = 180;
                    if (r.chance(10))
                        ep.directSource = "/direct/" + std::to_string(ep.id) + "." + ep.containerExtension;
                    // Written before the episode and its season are moved into their lists, so the
                    // two sizes are the positions they are about to get. It must run once for each
                    // id taken, or later lookups would find the wrong episode.
                    c.episodeIndex.push_back({i, int(s.seasons.size()), int(season.episodes.size())});
                    season.episodes.push_back(std::move(ep));
                }
                s.seasons.push_back(std::move(season));
            }
        }
        if (i % 3 == 0)
            s.subtitles = subtitleSet(r, "/subtitles/series/" + std::to_string(s.seriesId), r.between(1, 2));
        c.series.push_back(std::move(s));
    }
    return c;
}

// Id 1 is position 0; an id outside the list gives null. The pointer leads into the catalogue's
// own vector, so it holds while the catalogue stays in place and unchanged.
const ChannelRecord* Catalogue::findChannel(long long streamId) const {
    long long i = streamId - kChannelIdBase;
    return i >= 0 && i < (long long)channels.size() ? &channels[i] : nullptr;
}

const MovieRecord* Catalogue::findMovie(long long streamId) const {
    long long i = streamId - kMovieIdBase;
    return i >= 0 && i < (long long)movies.size() ? &movies[i] : nullptr;
}

const SeriesRecord* Catalogue::findSeries(long long seriesId) const {
    long long i = seriesId - kSeriesIdBase;
    return i >= 0 && i < (long long)series.size() ? &series[i] : nullptr;
}

// An index entry holds the positions of the series, the season and the episode, in that order; id
// 50000001 reads entry 0.
const EpisodeRecord* Catalogue::findEpisode(long long episodeId) const {
    long long i = episodeId - kEpisodeIdBase;
    if (i < 0 || i >= (long long)episodeIndex.size())
        return nullptr;
    const auto& at = episodeIndex[i];
    return &series[at[0]].seasons[at[1]].episodes[at[2]];
}

// A chain of programmes without gaps, each a quarter of an hour to two hours long; the last may
// end after the requested end. Each start depends on the lengths before it, so calls that begin at
// different times may place the programmes differently.
std::vector<GuideEntry> Catalogue::schedule(const ChannelRecord& channel, long long from,
                                            long long to) const {
    constexpr long long kSlot = 15 * 60;
    std::vector<GuideEntry> all;
    for (long long t = from; t < to;) {
        // The start time is part of the seed, so a programme depends on the catalogue's seed, its
        // start and its channel, not on how many came before it.
        Rng r = recordRng(options.seed ^ std::uint64_t(t), 4, std::uint64_t(channel.streamId));
        long long length = kSlot * r.between(1, 8);
        const char* name = r.pick(kProgrammeNames);
        GuideEntry e;
        e.start = t;
        e.stop = t + length;
        e.title = name;
        e.description = std::string("About ") + name + ", part " + std::to_string(r.between(1, 12)) + ".";
        all.push_back(std::move(e));
        t += length;
    }
    return all;
}

// Gives at most limit programmes around now. For now = 200000 the schedule starts at (2 - 1) *
// 86400 = 86400 and runs to 243200, so at least a full day of programmes lies before now.
std::vector<GuideEntry> Catalogue::guide(const ChannelRecord& channel, long long now, int limit) const {
    std::vector<GuideEntry> out;
    if (limit <= 0)
        return out;
    // Walk programme boundaries from a fixed anchor (midnight UTC of yesterday) so that every
    // request made on the same day sees the same schedule.
    std::vector<GuideEntry> all = schedule(channel, (now / 86400 - 1) * 86400, now + 12 * 3600);
    // Two programmes that ended (for catch-up), then the one showing and what follows.
    std::size_t current = 0;
    while (current < all.size() && all[current].stop <= now)
        ++current;
    // The ended ones count towards the limit: a limit of 3 gives two ended programmes and the one
    // showing.
    std::size_t first = current >= 2 ? current - 2 : 0;
    for (std::size_t i = first; i < all.size() && int(out.size()) < limit; ++i)
        out.push_back(all[i]);
    return out;
}

// ---------------------------------------------------------------------------------------------
namespace panel_answers {

void appendJsonString(std::string& out, std::string_view text, bool escapeSlash) {
    out.push_back('"');
    appendJsonEscaped(out, text, escapeSlash);
    out.push_back('"');
}

// Characters that need no escape are copied in whole runs. Bytes of UTF-8 sequences pass as they
// are; ch is unsigned so that they compare above 0x20 and are not taken for control characters.
// With escapeSlash, a/b becomes a\/b.
void appendJsonEscaped(std::string& out, std::string_view text, bool escapeSlash) {
    static const char* hex = "0123456789abcdef";
    std::size_t run = 0; // start of the pending run of characters that need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char ch = text[i];
        if (ch >= 0x20 && ch != '"' && ch != '\\' && (ch != '/' || !escapeSlash))
            continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '/':
            out += "\\/";
            break; // PHP's json_encode writes slashes this way; panels are PHP
        default:
            out += "\\u00";
            out.push_back(hex[ch >> 4]);
            out.push_back(hex[ch & 15]);
        }
    }
    out.append(text.data() + run, text.size() - run);
}

// Three bytes become four characters of six bits each, and a remainder of one or two bytes is
// padded to four with =. "Hi" is 0x4869, shifted to 0x486900, which gives SGk=.
std::string base64(std::string_view bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v =
            (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out.push_back(table[v >> 18]);
        out.push_back(table[(v >> 12) & 63]);
        out.push_back(table[(v >> 6) & 63]);
        out.push_back(table[v & 63]);
    }
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out.push_back(table[v >> 18]);
        out.push_back(table[(v >> 12) & 63]);
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out.push_back(table[v >> 18]);
        out.push_back(table[(v >> 12) & 63]);
        out.push_back(table[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

// Uses the time zone of the machine it runs on, so the same instant can read differently
// elsewhere; the timestamps in shortEpgJson do not depend on it.
std::string localTimeText(long long epochSeconds) {
    std::time_t t = std::time_t(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace panel_answers

namespace {
using panel_answers::appendJsonString;

// Small writer for the hand-built answers: keys in order, commas handled by the caller's layout.
struct Json {
    std::string& out;
    // The last character decides on the comma: none straight after an opening bracket. A text
    // value cannot mislead it, because it ends in its closing quote.
    void key(std::string_view k) {
        if (!out.empty() && out.back() != '{' && out.back() != '[')
            out.push_back(',');
        out.push_back('"');
        out += k; // keys are plain ASCII names
        out += "\":";
    }
    void str(std::string_view k, std::string_view v) {
        key(k);
        appendJsonString(out, v);
    }
    void num(std::string_view k, long long v) {
        key(k);
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }
    // A number sent as a text, as panels do for most of theirs.
    void numText(std::string_view k, long long v) {
        key(k);
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.push_back('"');
        out.append(buf, r.ptr);
        out.push_back('"');
    }
    // The value goes in as it is, so it must already be valid JSON, such as null or a plain
    // number.
    void raw(std::string_view k, std::string_view v) {
        key(k);
        out += v;
    }
    // An address on the panel: its base and a path, or "" when there is no path.
    void url(std::string_view k, const std::string& base, const std::string& path) {
        key(k);
        out.push_back('"');
        // Base and path are escaped one after the other inside one pair of quotes, with each slash
        // as \/, which JSON reads as a plain slash.
        if (!path.empty()) {
            panel_answers::appendJsonEscaped(out, base, true);
            panel_answers::appendJsonEscaped(out, path, true);
        }
        out.push_back('"');
    }
    // An id that panels send as a number on some records and as a text on others.
    void id(std::string_view k, long long v, bool asText) {
        if (asText)
            numText(k, v);
        else
            num(k, v);
    }
    void loose(std::string_view k, const LooseValue& v) {
        // For Missing not even the key is written, whereas Null writes the key with null.
        switch (v.kind) {
        case LooseValue::Kind::Missing:
            break;
        case LooseValue::Kind::Null:
            raw(k, "null");
            break;
        case LooseValue::Kind::Text:
            str(k, v.text);
            break;
        case LooseValue::Kind::Number:
            raw(k, v.text);
            break;
        }
    }
    // Written without quotes, so the ids must be digits: {"4", "9"} becomes [4,9]. The same ids
    // are texts in category_id.
    void idList(std::string_view k, const std::vector<std::string>& ids) {
        key(k);
        out.push_back('[');
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i)
                out.push_back(',');
            out += ids[i];
        }
        out.push_back(']');
    }
    void open(char c) { out.push_back(c); }
    void close(char c) { out.push_back(c); }
    // For the elements of an array; key does the same for members. It must not follow a key,
    // because a comma would then come after the colon.
    void separator() {
        if (!out.empty() && out.back() != '[' && out.back() != '{')
            out.push_back(',');
    }
};

std::string addr(const std::string& base, const std::string& path) {
    return path.empty() ? std::string() : base + path;
}

std::string oneDecimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

void writeSubtitles(Json& j, const std::vector<SubtitleRecord>& subs, const std::string& base, bool junk) {
    j.key("subtitles");
    j.open('[');
    for (const auto& s : subs) {
        j.separator();
        j.open('{');
        if (s.language)
            j.str("language", *s.language);
        j.str("url", base + s.path);
        j.close('}');
    }
    if (junk) {
        j.separator();
        // One entry without an address and one that is not an object. They follow the real tracks,
        // or stand alone when there are none.
        j.out += "{\"language\":\"Klingon\",\"format\":\"srt\"},\"not a track\"";
    }
    j.close(']');
}

void writeChannel(Json& j, const ChannelRecord& ch, const std::string& base) {
    j.open('{');
    j.num("num", ch.num);
    j.str("name", ch.name);
    j.str("stream_type", "live");
    j.id("stream_id", ch.streamId, ch.idAsText);
    j.url("stream_icon", base, ch.iconPath);
    j.str("epg_channel_id", ch.epgChannelId);
    j.numText("added", ch.added);
    j.str("is_adult", "0");
    j.str("category_id", ch.categoryId);
    j.idList("category_ids", ch.categoryIds);
    j.str("custom_sid", "");
    if (ch.archiveAsText)
        j.str("tv_archive", ch.tvArchive ? "1" : "0");
    else
        j.num("tv_archive", ch.tvArchive ? 1 : 0);
    j.str("direct_source", "");
    j.num("tv_archive_duration", ch.tvArchiveDuration);
    j.close('}');
}

void writeMovie(Json& j, const MovieRecord& m, const std::string& base) {
    j.open('{');
    j.num("num", m.num);
    j.str("name", m.name);
    // Drops the year that generate added: "Silent Harbour (1999)" becomes "Silent Harbour". The
    // seven bytes are plain ASCII, so no longer character is cut in two.
    j.str("title", std::string_view(m.name).substr(0, m.name.size() > 7 ? m.name.size() - 7 : m.name.size()));
    j.numText("year", m.year);
    j.str("stream_type", "movie");
    j.id("stream_id", m.streamId, m.idAsText);
    j.url("stream_icon", base, m.iconPath);
    j.loose("rating", m.rating);
    j.raw("rating_5based", oneDecimal(m.rating5));
    j.numText("added", m.added);
    j.num("is_adult", 0);
    j.str("category_id", m.categoryId);
    j.idList("category_ids", m.categoryIds);
    if (m.containerExtension)
        j.str("container_extension", *m.containerExtension);
    j.raw("custom_sid", "null");
    j.str("direct_source", "");
    // Gives six digits: movie 1000001 becomes 100000 + 100001 = 200001. vodInfoJson repeats the
    // formula, and the two must stay the same for both answers to agree.
    j.numText("tmdb", 100000 + m.streamId % 900000);
    j.str("trailer", "");
    j.numText("episode_run_time", m.durationSecs / 60);
    j.close('}');
}

void writeSeries(Json& j, const SeriesRecord& s, const std::string& base) {
    j.open('{');
    j.num("num", s.num);
    j.str("name", s.name);
    j.str("title", s.name);
    j.id("series_id", s.seriesId, s.idAsText);
    j.url("cover", base, s.coverPath);
    if (s.plot)
        j.str("plot", *s.plot);
    j.str("cast", "Ana Souza, John Smith");
    j.str("director", "Zoë Müller");
    j.str("genre", "Drama / Mystery");
    j.str("releaseDate", "2021-05-14");
    j.numText("last_modified", s.lastModified);
    j.loose("rating", s.rating);
    j.raw("rating_5based", oneDecimal(ratingFiveBased(s.rating)));
    j.key("backdrop_path");
    j.open('[');
    if (!s.coverPath.empty())
        appendJsonString(j.out, base + s.coverPath);
    j.close(']');
    j.str("youtube_trailer", "");
    j.str("episode_run_time", "45");
    j.str("category_id", s.categoryId);
    j.idList("category_ids", s.categoryIds);
    j.close('}');
}

// Filters by the primary category alone: a record that has the category just as a second one in
// category_ids is left out. An empty category means the whole list, and an unknown one gives [].
template <class Items, class Write>
std::string listJson(const Items& items, const std::string& category, std::size_t perItem, Write write) {
    std::string out;
    // An estimate in bytes that spares the string repeated growth; a wrong one changes the speed,
    // not the result. A filtered list starts small, as its length is not known yet.
    out.reserve(category.empty() ? items.size() * perItem + 2 : 4096);
    Json j{out};
    j.open('[');
    for (const auto& item : items) {
        if (!category.empty() && item.categoryId != category)
            continue;
        j.separator();
        write(j, item);
    }
    j.close(']');
    return out;
}

std::string durationText(int secs) {
    return pad2(secs / 3600) + ":" + pad2(secs / 60 % 60) + ":" + pad2(secs % 60);
}

} // namespace

namespace panel_answers {

std::string categoriesJson(const std::vector<CategoryRecord>& categories) {
    std::string out;
    Json j{out};
    j.open('[');
    for (const auto& c : categories) {
        j.separator();
        j.open('{');
        if (c.idAsNumber)
            j.raw("category_id", c.id);
        else
            j.str("category_id", c.id);
        j.str("category_name", c.name);
        j.num("parent_id", 0);
        j.close('}');
    }
    j.close(']');
    return out;
}

std::string liveStreamsJson(const Catalogue& c, const std::string& base, const std::string& category) {
    return listJson(c.channels, category, 420,
                    [&](Json& j, const ChannelRecord& ch) { writeChannel(j, ch, base); });
}

std::string vodStreamsJson(const Catalogue& c, const std::string& base, const std::string& category) {
    return listJson(c.movies, category, 480, [&](Json& j, const MovieRecord& m) { writeMovie(j, m, base); });
}

std::string seriesJson(const Catalogue& c, const std::string& base, const std::string& category) {
    return listJson(c.series, category, 640,
                    [&](Json& j, const SeriesRecord& s) { writeSeries(j, s, base); });
}

// Writes three parts from one record: the season list, the info about the series, and the episodes
// grouped by season. The subtitles key is left out when there are no tracks.
std::string seriesInfoJson(const Catalogue&, const SeriesRecord& s, const std::string& base) {
    std::string out;
    Json j{out};
    j.open('{');
    j.key("seasons");
    j.open('[');
    for (const auto& season : s.seasons) {
        j.separator();
        j.open('{');
        j.str("air_date", std::to_string(2019 + season.number) + "-09-01");
        j.num("episode_count", (long long)season.episodes.size());
        j.num("id", s.seriesId * 100 + season.number);
        j.str("name", "Season " + std::to_string(season.number));
        j.str("overview", "");
        j.num("season_number", season.number);
        j.url("cover", base, s.coverPath);
        j.close('}');
    }
    j.close(']');
    j.key("info");
    j.open('{');
    j.str("name", s.name);
    j.url("cover", base, s.coverPath);
    if (s.plot)
        j.str("plot", *s.plot);
    j.str("genre", "Drama / Mystery");
    j.str("releaseDate", "2021-05-14");
    j.loose("rating", s.rating);
    j.str("category_id", s.categoryId);
    if (!s.subtitles.empty())
        writeSubtitles(j, s.subtitles, base, false);
    j.close('}');
    j.key("episodes");
    // The type changes here: an array for the series without episodes, an object keyed by season
    // number for the others.
    if (s.episodesAsEmptyArray) {
        j.out += "[]";
    } else {
        j.open('{');
        // Each season is a member named by its number, such as "2". key places the comma, so the
        // function works for either order below.
        auto writeSeason = [&](const SeasonRecord& season) {
            j.key(std::to_string(season.number));
            j.open('[');
            for (const auto& ep : season.episodes) {
                j.separator();
                j.open('{');
                j.id("id", ep.id, ep.idAsText);
                j.num("episode_num", ep.episodeNum);
                j.str("title", ep.title);
                j.str("container_extension", ep.containerExtension);
                j.key("info");
                j.open('{');
                j.num("duration_secs", ep.durationSecs);
                j.str("duration", durationText(ep.durationSecs));
                j.str("movie_image", addr(base, s.coverPath));
                j.close('}');
                j.str("custom_sid", "");
                j.numText("added", s.lastModified);
                j.num("season", ep.season);
                j.str("direct_source", ep.directSource ? base + *ep.directSource : std::string());
                j.close('}');
            }
            j.close(']');
        };
        // Just the episodes object is reversed; the seasons list above stays in rising order.
        if (s.seasonsOutOfOrder)
            for (auto it = s.seasons.rbegin(); it != s.seasons.rend(); ++it)
                writeSeason(*it);
        else
            for (const auto& season : s.seasons)
                writeSeason(season);
        j.close('}');
    }
    j.close('}');
    return out;
}

std::string vodInfoJson(const Catalogue&, const MovieRecord& m, const std::string& base) {
    std::string out;
    Json j{out};
    j.open('{');
    j.key("info");
    j.open('{');
    j.str("kinopoisk_url", "");
    j.numText("tmdb_id", 100000 + m.streamId % 900000);
    j.str("name", m.name);
    j.str("o_name", m.name);
    j.str("movie_image", addr(base, m.iconPath));
    j.str("releasedate", std::to_string(m.year) + "-01-01");
    j.str("plot", m.plot);
    j.str("genre", "Drama");
    j.num("duration_secs", m.durationSecs);
    j.str("duration", durationText(m.durationSecs));
    j.loose("rating", m.rating);
    // Junk entries alone are enough to write the key; with neither tracks nor junk it is absent.
    if (!m.infoSubtitles.empty() || m.junkSubtitleEntries)
        writeSubtitles(j, m.infoSubtitles, base, m.junkSubtitleEntries);
    j.close('}');
    j.key("movie_data");
    j.open('{');
    j.id("stream_id", m.streamId, m.idAsText);
    j.str("name", m.name);
    j.numText("added", m.added);
    j.str("category_id", m.categoryId);
    if (m.containerExtension)
        j.str("container_extension", *m.containerExtension);
    j.str("custom_sid", "");
    j.str("direct_source", "");
    if (!m.movieDataSubtitles.empty())
        writeSubtitles(j, m.movieDataSubtitles, base, false);
    j.close('}');
    j.close('}');
    return out;
}

std::string shortEpgJson(const Catalogue& c, const ChannelRecord& ch, long long now, int limit) {
    std::string out;
    Json j{out};
    j.open('{');
    j.key("epg_listings");
    j.open('[');
    int n = 0;
    for (const auto& e : c.guide(ch, now, limit)) {
        j.separator();
        j.open('{');
        // Numbered from the first programme of this answer: channel 5 gives 5000, 5001 and so on.
        // The same programme can thus have another id in a later answer.
        j.numText("id", ch.streamId * 1000 + n++);
        j.numText("epg_id", ch.streamId);
        j.str("title", ch.guidePlainTitles ? e.title : base64(e.title));
        j.str("lang", "en");
        j.str("start", localTimeText(e.start));
        j.str("end", localTimeText(e.stop));
        j.str("description", ch.guidePlainTitles ? e.description : base64(e.description));
        j.str("channel_id", ch.epgChannelId);
        // Without timestamps, the local times in start and end are all that is left to tell when a
        // programme runs.
        if (ch.guideTimestampsAsNumbers) {
            j.num("start_timestamp", e.start);
            j.num("stop_timestamp", e.stop);
        } else if (!ch.guideWithoutTimestamps) {
            j.numText("start_timestamp", e.start);
            j.numText("stop_timestamp", e.stop);
        }
        // The start belongs to a programme and the stop does not, so where two meet just the later
        // one is playing. A programme that has ended is offered as archive if the channel keeps
        // one.
        j.num("now_playing", e.start <= now && now < e.stop ? 1 : 0);
        j.num("has_archive", ch.tvArchive && e.stop <= now ? 1 : 0);
        j.close('}');
    }
    j.close(']');
    j.close('}');
    return out;
}

} // namespace panel_answers
