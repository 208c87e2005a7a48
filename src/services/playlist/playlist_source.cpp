/*
 * Presents an M3U playlist as categories, live channels, movies and series. open() obtains the
 * list, has it indexed on a worker thread and publishes the finished Catalogue in one assignment;
 * the listing and address methods then look things up there, and give empty results while there is
 * none. Ids are hashes of an entry's tvg-id or address, so they do not depend on its position in
 * the list. Series are not given as such by the list: they are put together from the episode marks
 * found in entry names.
 */
#include "services/playlist/playlist_source.h"

#include "core/protected_stream.h"
#include "services/http.h"
#include "services/playlist/catchup_address.h"
#include "services/playlist/playlist_fetch.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace playlist_source {

namespace {

constexpr long long idMask = (1LL << 53) - 1;

// Only ASCII counts here: the bytes of an accented UTF-8 letter are treated as a word boundary.
bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1..maxDigits digits at `at`; the value, or -1 when there are none or too many.
long long digitsAt(std::string_view text, std::size_t& at, std::size_t maxDigits) {
    const std::size_t begin = at;
    long long value = 0;
    // One digit more than allowed is read, so that a run that is too long can be told from one
    // that just fits: with maxDigits 4, "12345" gives a count of 5 and so -1. This also keeps the
    // value far from overflow.
    while (at < text.size() && isDigit(text[at]) && at - begin < maxDigits + 1) {
        value = value * 10 + (text[at] - '0');
        ++at;
    }
    const std::size_t count = at - begin;
    return count == 0 || count > maxDigits ? -1 : value;
}

// For "Show - S01E02" the caller passes "Show - " and gets "Show". The front loses only blanks, so
// "[HD] Show" keeps its bracket; a text made of separators alone comes back empty.
std::string trimmedSeriesName(std::string_view text) {
    // The separators that stand between a series' name and its episode mark.
    auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '-' || c == '_' || c == '.' || c == ':' || c == '|' ||
               c == '(' || c == '[' || c == ',';
    };
    std::size_t end = text.size();
    while (end > 0 && separator(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    return std::string(text.substr(begin, end - begin));
}

std::string addressWithoutQuery(const std::string& url) {
    const std::size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

std::string extensionOf(const std::string& url, const char* fallback) {
    const std::string path = addressWithoutQuery(url);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size() ||
        path.size() - dot > 6)
        return fallback;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

long long stableId(std::string_view key) {
    // FNV-1a, 64 bits, kept to the 53 that a double (and so QML) holds exactly.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : key) {
        // The cast matters: char may be signed, and a sign-extended byte above 127 would give
        // other ids on other platforms.
        hash ^= std::uint8_t(c);
        hash *= 0x100000001b3ULL;
    }
    const long long id = static_cast<long long>(hash & std::uint64_t(idMask));
    // Zero is never handed out as an id; a key that hashes to it gets 1, and entryIds() settles a
    // clash with another key there like any other.
    return id == 0 ? 1 : id;
}

// Finds the first mark of the form S01E02, "S01 E02" or 1x02, in either case, and takes the text
// before it as the series name. "Show - S01E02" gives Show, 1, 2. A candidate that fails only
// moves the scan one character on, so a later mark can still match.
std::optional<EpisodeMark> episodeMark(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A mark must begin a word, so the "s1e2" inside "Boss1e2" is passed over.
        if (i > 0 && isAlnum(name[i - 1]))
            continue;
        const char c = name[i];
        if (c == 'S' || c == 's') {
            std::size_t at = i + 1;
            const long long season = digitsAt(name, at, 3);
            if (season < 0)
                continue;
            if (at < name.size() && name[at] == ' ')
                ++at;
            if (at >= name.size() || (name[at] != 'E' && name[at] != 'e'))
                continue;
            ++at;
            const long long episode = digitsAt(name, at, 4);
            // The episode number must end the word too: "S01E02b" is no mark, and neither is one
            // with five digits.
            if (episode < 0 || (at < name.size() && isAlnum(name[at])))
                continue;
            return EpisodeMark{trimmedSeriesName(name.substr(0, i)), season, episode};
        }
        if (isDigit(c)) {
            std::size_t at = i;
            const long long season = digitsAt(name, at, 2);
            // The limit of two digits keeps picture sizes out: in "1920x1080" the first number is
            // too long, and its later digits are skipped because they do not begin a word.
            if (season < 0 || at >= name.size() || (name[at] != 'x' && name[at] != 'X'))
                continue;
            ++at;
            const long long episode = digitsAt(name, at, 3);
            if (episode < 0 || (at < name.size() && isAlnum(name[at])))
                continue;
            return EpisodeMark{trimmedSeriesName(name.substr(0, i)), season, episode};
        }
    }
    return std::nullopt;
}

// Works in passes over the list: the first counts tvg-ids and compares addresses, the second
// hashes a key for each entry, and the rest runs only if different keys received the same id.
// Entries with equal keys share one id on purpose.
std::vector<long long> entryIds(const Playlist& list) {
    const std::size_t count = list.size();
    // Texts are counted by a 64-bit digest rather than held: a big list is not held again while
    // its ids are made, and the tables stay small.
    auto digest = [](std::string_view text) {
        // Starts from another value than stableId(), so two keys that meet in one hash are not
        // bound to meet in the other.
        std::uint64_t hash = 0x84222325cbf29ce4ULL;
        for (const char c : text) {
            hash ^= std::uint8_t(c);
            hash *= 0x100000001b3ULL;
        }
        return hash;
    };
    std::unordered_map<std::uint64_t, std::uint32_t> tvgIds;
    // Per address without its query: the first full address seen, and whether another differs.
    struct Plain {
        std::uint64_t full;
        bool varies = false;
    };
    std::unordered_map<std::uint64_t, Plain> plains;
    tvgIds.reserve(count);
    plains.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const PlaylistEntry e = list.entry(i);
        if (e.tvgId)
            ++tvgIds[digest(*e.tvgId)];
        const std::uint64_t full = digest(e.url);
        // try_emplace keeps the first full address seen for a plain one; a later entry is compared
        // with it and can only set the flag, never clear it.
        auto [it, added] = plains.try_emplace(digest(addressWithoutQuery(e.url)), Plain{full});
        if (!added && it->second.full != full)
            it->second.varies = true;
    }
    auto keyOf = [&](const PlaylistEntry& e) {
        // A tvg-id names an entry only if no other entry carries it; two qualities of one channel
        // sharing "news" both fall back to their addresses. The prefixes with a line break keep a
        // tvg-id and an address with the same text from making one key.
        if (e.tvgId && tvgIds[digest(*e.tvgId)] == 1)
            return "tvg-id\n" + *e.tvgId;
        // Dropping the query keeps the id when only a changing part such as "?token=1" differs
        // between two readings of the list.
        std::string plain = addressWithoutQuery(e.url);
        // Entries that differ only in the query (stream.php?id=1, ?id=2) are told apart by it.
        return plains[digest(plain)].varies ? "address\n" + e.url : "address\n" + plain;
    };

    // Every distinct key keeps its own hash unless another key has the same one; those are settled
    // in the keys' order, so that the same keys always get the same ids.
    std::vector<long long> ids(count);
    std::unordered_map<long long, std::uint64_t> checkOfId; // a second digest tells keys apart
    std::unordered_set<long long> clashed;
    checkOfId.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string key = keyOf(list.entry(i));
        ids[i] = stableId(key);
        const auto [it, added] = checkOfId.try_emplace(ids[i], digest(key));
        // The same id with the same digest is a repeated key, not a clash, and is left alone.
        if (!added && it->second != digest(key))
            clashed.insert(ids[i]);
    }
    if (clashed.empty())
        return ids;
    // Ids that are not in dispute are reserved first, so a replacement below cannot land on one of
    // them.
    std::unordered_set<long long> used;
    for (const auto& [id, check] : checkOfId)
        if (!clashed.count(id))
            used.insert(id);
    std::map<std::string, std::vector<std::size_t>> clashing; // key → entries, in key order
    for (std::size_t i = 0; i < count; ++i)
        if (clashed.count(ids[i]))
            clashing[keyOf(list.entry(i))].push_back(i);
    for (const auto& [key, entries] : clashing) {
        long long id = stableId(key);
        // If keys A and B both hash to 7, A, first in key order, finds 7 free and keeps it; B then
        // tries the hash of "B\n1", "B\n2" and so on until one is unused.
        for (int n = 1; used.count(id); ++n)
            id = stableId(key + "\n" + std::to_string(n));
        used.insert(id);
        for (const std::size_t i : entries)
            ids[i] = id;
    }
    return ids;
}

struct SeriesEntry {
    long long id = 0;
    std::string name;
    std::string cover;
    std::vector<std::pair<EpisodeMark, std::size_t>> episodes; // the mark and the entry's position
};

// Filled by index() and only read afterwards. Positions refer to `list` and `ids` in parallel, so
// neither may be reordered or shortened without building the rest again.
struct Catalogue {
    Playlist list;
    std::vector<long long> ids;
    std::unordered_map<long long, std::size_t> entryOfId; // the first entry with the id

    // `categories` keeps the order in which groups first appear, which the hash map cannot. `all`
    // holds a position once, even if it is filed under several groups.
    struct Kind {
        std::vector<StreamCategory> categories;
        std::unordered_map<std::string, std::vector<std::size_t>> members; // category id → positions
        std::vector<std::size_t> all;
    };
    Kind live, movies, series; // positions are entries for live and movies, `shows` for series
    std::vector<SeriesEntry> shows;
    std::unordered_map<long long, std::size_t> showOfId;
    std::unordered_map<long long, long long> livePlace; // 1-based place among the live channels
};

namespace {

// The prefix keeps a group that is really called "none" ("group:none") apart from the category of
// entries without a group.
std::string categoryIdOf(const std::string& group) {
    return "group:" + group;
}
constexpr const char* uncategorisedId = "none";

// Adds `position` to each of `groups` (or the category of entries without one) of `kind`.
void file(Catalogue::Kind& kind, const std::vector<std::string>& groups, std::size_t position,
          std::unordered_set<std::string>& seen) {
    kind.all.push_back(position);
    auto add = [&](const std::string& id, const std::string& name) {
        auto [it, added] = kind.members.try_emplace(id);
        if (added)
            kind.categories.emplace_back(id, name);
        // An entry may name the same group twice; without this check it would be listed twice in
        // that category. The set is the caller's, cleared per call, so that it can be reused.
        if (seen.insert(id).second)
            it->second.push_back(position);
    };
    seen.clear();
    if (groups.empty())
        add(uncategorisedId, uncategorisedName);
    for (const std::string& group : groups)
        add(categoryIdOf(group), group);
}

std::shared_ptr<Catalogue> index(Playlist list) {
    auto catalogue = std::make_shared<Catalogue>();
    // The ids have to be made before the next line moves the list away.
    catalogue->ids = entryIds(list);
    catalogue->list = std::move(list);
    Catalogue& c = *catalogue;
    std::unordered_set<std::string> seen;
    std::unordered_map<std::string, std::size_t> showOfName;
    for (std::size_t i = 0; i < c.list.size(); ++i) {
        const long long id = c.ids[i];
        if (!c.entryOfId.try_emplace(id, i).second)
            continue; // the same stream again (in another group, say): listed once, where first seen
        const PlaylistEntry e = c.list.entry(i);
        if (e.kind == PlaylistKind::Live) {
            file(c.live, e.groups, i, seen);
            // file() has just added this entry, so the size of `all` is its place counted from 1.
            // Repeated entries were skipped above and leave no gaps.
            c.livePlace.emplace(id, (long long)c.live.all.size());
            continue;
        }
        std::optional<EpisodeMark> mark;
        if (e.kind == PlaylistKind::Series)
            mark = episodeMark(e.name);
        // A Series entry without an episode mark is filed as a movie, so it stays reachable. The
        // movie count here can therefore be higher than the list's own movieCount().
        if (!mark) {
            file(c.movies, e.groups, i, seen);
            continue;
        }
        // A name that is only a mark, such as "S01E02", leaves no series name; the first group
        // stands in for it, or else the whole entry name.
        if (mark->seriesName.empty())
            mark->seriesName = e.groups.empty() ? e.name : e.groups.front();
        auto [at, added] = showOfName.try_emplace(mark->seriesName, c.shows.size());
        // The first episode met decides the show's cover and its categories; later episodes are
        // only appended, even when they name other groups.
        if (added) {
            SeriesEntry show;
            show.id = stableId("series\n" + mark->seriesName);
            // Different names can hash alike, so the taken id is mixed into the key until a free
            // one comes out. Show ids are kept distinct among shows only; episodes use the ids of
            // their entries.
            while (c.showOfId.count(show.id))
                show.id = stableId("series\n" + mark->seriesName + "\n" + std::to_string(show.id));
            show.name = mark->seriesName;
            show.cover = e.logo.value_or("");
            c.showOfId.emplace(show.id, c.shows.size());
            c.shows.push_back(std::move(show));
            file(c.series, e.groups, at->second, seen);
        }
        c.shows[at->second].episodes.emplace_back(std::move(*mark), i);
    }
    return catalogue;
}

// Carries the outcome from the worker to open(): the catalogue on success, the exception
// otherwise. open() reads it only after the future has finished, so no lock is needed.
struct Opening {
    std::shared_ptr<Catalogue> catalogue;
    std::exception_ptr error;
};

// The worker jobs are made in ordinary functions: GCC 12 destroys a capturing lambda built inside
// a co_await expression twice.
QFuture<void> startReadingFile(std::shared_ptr<Opening> slot, std::string path) {
    return QtConcurrent::run([slot, path = std::move(path)] {
        try {
            // Reading and indexing both run on the worker, with the byte limit taken from the
            // settings by default.
            slot->catalogue = index(readPlaylistFile(path));
        } catch (...) {
            slot->error = std::current_exception();
        }
    });
}

QFuture<void> startIndexing(std::shared_ptr<Opening> slot, std::shared_ptr<Playlist> list) {
    return QtConcurrent::run([slot, list] {
        try {
            // The lambda's captures are const, but what the pointer refers to is not, which lets
            // the list be moved instead of copied.
            slot->catalogue = index(std::move(*list));
        } catch (...) {
            slot->error = std::current_exception();
        }
    });
}

} // namespace

} // namespace playlist_source

using namespace playlist_source;

PlaylistSource::PlaylistSource(SavedSource saved) : _saved(std::move(saved)) {}

PlaylistSource::~PlaylistSource() = default;

// Can be called again to reload: the old catalogue stays in use until the new one is complete.
QCoro::Task<void> PlaylistSource::open() {
    const std::string address = _saved.playlistRecord().address;
    auto slot = std::make_shared<Opening>();
    if (isPlaylistWebAddress(address)) {
        // The client is kept between calls, so the pin is looked up only when the client is made.
        // It is set before the download begins, so that it applies from the first connection.
        if (!_client) {
            _client = std::make_unique<HttpClient>();
            if (const auto pinned = pin()) {
                _client->setPinnedCertificate(pinned->peer, pinned->fingerprint);
                trusted_certificates::pin(*pinned);
            }
        }
        auto download = downloadPlaylist(*_client, address);
        auto list = std::make_shared<Playlist>(co_await std::move(download));
        co_await startIndexing(slot, std::move(list));
    } else {
        co_await startReadingFile(slot, address);
    }
    // The worker's exception is thrown again here, before the assignment, so a failed reload
    // leaves the previous catalogue in place.
    if (slot->error)
        std::rethrow_exception(slot->error);
    _catalogue = std::move(slot->catalogue);
}

namespace {

// The member pointer selects live, movies or series, so one function serves all three; a missing
// catalogue gives no categories.
std::vector<StreamCategory> categoriesOf(const std::shared_ptr<const Catalogue>& c,
                                         Catalogue::Kind Catalogue::*kind) {
    return c ? ((*c).*kind).categories : std::vector<StreamCategory>{};
}

// The positions of one category of `kind`, or all of them.
const std::vector<std::size_t>* positionsOf(const Catalogue& c, const Catalogue::Kind& kind,
                                            const std::optional<std::string>& categoryId) {
    if (!categoryId)
        return &kind.all;
    const auto it = kind.members.find(*categoryId);
    // Null means an unknown category. The pointer leads into the catalogue and is valid only as
    // long as that lives.
    return it == kind.members.end() ? nullptr : &it->second;
}

// The items of one kind in a category (all of the kind without one), each made by `make` from the
// catalogue and its position; none before the list is read or for an unknown category.
template <typename Item, typename Make>
std::vector<Item> itemsOf(const std::shared_ptr<const Catalogue>& catalogue,
                          const Catalogue::Kind Catalogue::*kind,
                          const std::optional<std::string>& categoryId, Make make) {
    std::vector<Item> items;
    if (!catalogue)
        return items;
    const Catalogue& c = *catalogue;
    const auto* positions = positionsOf(c, c.*kind, categoryId);
    if (!positions)
        return items;
    items.reserve(positions->size());
    for (const std::size_t i : *positions)
        items.push_back(make(c, i));
    return items;
}

} // namespace

QCoro::Task<std::vector<StreamCategory>> PlaylistSource::liveCategories() {
    co_return categoriesOf(_catalogue, &Catalogue::live);
}

QCoro::Task<std::vector<LiveChannel>> PlaylistSource::liveChannels(std::optional<std::string> categoryId) {
    co_return itemsOf<LiveChannel>(
        _catalogue, &Catalogue::live, categoryId, [](const Catalogue& c, std::size_t i) {
            // at() below cannot fail, because index() records a place for each live entry it
            // files. The third live channel is number 3 in whichever category it is shown.
            const PlaylistEntry e = c.list.entry(i);
            // Channels without a number of their own are numbered by their place among the live ones.
            const long long number = e.number ? *e.number : c.livePlace.at(c.ids[i]);
            return LiveChannel(c.ids[i], e.name, e.logo.value_or(""), number, e.catchup.has_value(),
                               e.tvgId.value_or(""));
        });
}

QCoro::Task<std::vector<StreamCategory>> PlaylistSource::movieCategories() {
    co_return categoriesOf(_catalogue, &Catalogue::movies);
}

QCoro::Task<std::vector<VodItem>> PlaylistSource::movies(std::optional<std::string> categoryId) {
    co_return itemsOf<VodItem>(
        _catalogue, &Catalogue::movies, categoryId, [](const Catalogue& c, std::size_t i) {
            const PlaylistEntry e = c.list.entry(i);
            // The extension comes from the address: ".../5.MKV?x=1" gives "mkv", and an address
            // without a usable one counts as "mp4".
            return VodItem(c.ids[i], e.name, e.logo.value_or(""), extensionOf(e.url, "mp4"), std::nullopt);
        });
}

QCoro::Task<std::vector<StreamCategory>> PlaylistSource::seriesCategories() {
    co_return categoriesOf(_catalogue, &Catalogue::series);
}

QCoro::Task<std::vector<Series>> PlaylistSource::series(std::optional<std::string> categoryId) {
    co_return itemsOf<Series>(_catalogue, &Catalogue::series, categoryId,
                              [](const Catalogue& c, std::size_t s) {
                                  // For series the position points into `shows`, not into the
                                  // list's entries.
                                  const SeriesEntry& show = c.shows[s];
                                  return Series(show.id, show.name, show.cover, std::nullopt, std::nullopt);
                              });
}

QCoro::Task<std::vector<Season>> PlaylistSource::seasons(long long seriesId) {
    std::vector<Season> seasons;
    // The local copy keeps this catalogue alive even if open() replaces the member.
    const auto catalogue = _catalogue;
    if (!catalogue)
        co_return seasons;
    const auto it = catalogue->showOfId.find(seriesId);
    if (it == catalogue->showOfId.end())
        co_return seasons;
    // The ordered map puts the seasons in rising number, whatever their order in the list.
    std::map<long long, std::vector<Episode>> bySeason;
    for (const auto& [mark, i] : catalogue->shows[it->second].episodes) {
        const PlaylistEntry e = catalogue->list.entry(i);
        bySeason[mark.season].emplace_back(catalogue->ids[i], mark.episode, mark.season, e.name,
                                           extensionOf(e.url, "mp4"), std::nullopt);
    }
    for (auto& [number, episodes] : bySeason) {
        // The sort is stable, so two entries for the same episode, such as two qualities, stay in
        // list order.
        std::stable_sort(episodes.begin(), episodes.end(),
                         [](const Episode& a, const Episode& b) { return a.episodeNum() < b.episodeNum(); });
        seasons.emplace_back(number, std::move(episodes));
    }
    co_return seasons;
}

QCoro::Task<std::vector<EpgProgram>> PlaylistSource::channelGuide(long long, int) {
    // A playlist has no guide per channel: the full guides serve it.
    co_return std::vector<EpgProgram>{};
}

// Playlist entries carry no subtitle tracks, so this and the next method answer with an empty
// list.
QCoro::Task<std::vector<SubtitleTrack>> PlaylistSource::movieSubtitles(long long) {
    co_return std::vector<SubtitleTrack>{};
}

QCoro::Task<std::vector<SubtitleTrack>> PlaylistSource::seriesSubtitles(long long) {
    co_return std::vector<SubtitleTrack>{};
}

// Gives an unpacked copy of the first entry with this id. Ids of shows are not looked up here,
// only those of channels, movies and episodes.
std::optional<PlaylistEntry> PlaylistSource::entry(long long id) const {
    const auto catalogue = _catalogue;
    if (!catalogue)
        return std::nullopt;
    const auto it = catalogue->entryOfId.find(id);
    if (it == catalogue->entryOfId.end())
        return std::nullopt;
    return catalogue->list.entry(it->second);
}

// An unknown id, or a list not yet read, gives an empty address.
std::string PlaylistSource::_address(long long id) const {
    const auto e = entry(id);
    if (!e)
        return {};
    // The player cannot decode a stream that needs a licence: it says so instead of trying.
    return e->isProtected ? std::string(protectedStreamAddress) : e->url;
}

// The unnamed text plays no part here or in the two methods below: the address is used as the list
// gave it.
std::string PlaylistSource::liveAddress(long long streamId, const std::string&) const {
    return _address(streamId);
}

std::string PlaylistSource::movieAddress(long long streamId, const std::string&) const {
    return _address(streamId);
}

// An episode's id is the id of its list entry, so the same lookup serves.
std::string PlaylistSource::episodeAddress(long long episodeId, const std::string&) const {
    return _address(episodeId);
}

std::string PlaylistSource::catchupAddress(long long streamId, const QDateTime& start,
                                           long long durationMinutes) const {
    const auto e = entry(streamId);
    if (!e)
        return {};
    // Tested before any archive address is built, so a protected channel gives the same answer
    // here as for live viewing.
    if (e->isProtected)
        return protectedStreamAddress;
    const std::int64_t from = start.toSecsSinceEpoch();
    try {
        // The leading :: is needed to reach the free function; the bare name would find this
        // method. Times are in seconds, so 90 minutes ends at from + 5400.
        return ::catchupAddress(*e, from, from + durationMinutes * 60,
                                QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    } catch (const PlaylistException&) {
        return {}; // no catch-up, outside the archive, or an address the mode cannot turn
    }
}

// The list's own guides come first, then those saved with the source. Repeats are dropped by exact
// text and the first one keeps its place. Before the list is read, only the saved ones are given.
std::vector<std::string> PlaylistSource::guideAddresses() const {
    std::vector<std::string> addresses;
    auto add = [&](const std::string& address) {
        if (!address.empty() && std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    };
    if (const auto catalogue = _catalogue)
        for (const auto& guide : catalogue->list.guides())
            add(guide);
    for (const auto& guide : _saved.playlistRecord().guides)
        add(guide);
    return addresses;
}

// A playlist read from a file makes no connection, so it has no pin.
std::optional<CertificatePin> PlaylistSource::pin() const {
    const PlaylistRecord& record = _saved.playlistRecord();
    if (!isPlaylistWebAddress(record.address))
        return std::nullopt;
    return CertificatePin::of(record.address, record.pinnedCertificate);
}

void PlaylistSource::dispose() {
    // The client exists only once a web address has been opened; a file source has nothing to
    // close.
    if (_client)
        _client->close();
}
