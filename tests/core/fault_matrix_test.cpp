// Every request the client makes, crossed with every fault the demo panel can inject, seen through
// the part of the application that makes the request: the connection, catalogue, guide and
// configuration holders, the subtitle lookups and the subtitle download. One test per request,
// whose cells name themselves ("login x Truncated") in every failure; the whole grid is written
// out as a Markdown table when ORV_FAULT_MATRIX_TABLE names a file.
//
// Every cell also checks what must hold whatever the answer: the holder's loading flags end
// false, and no text the user could see carries the password.
// Records and faults are built with designated initializers that name only what differs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/errors.h"
#include "panel_server.h"
#include "player/subtitles.h"
#include "providers/config_provider.h"
#include "providers/epg_provider.h"
#include "providers/live_provider.h"
#include "providers/series_provider.h"
#include "providers/server_provider.h"
#include "providers/vod_provider.h"
#include "services/http.h"
#include "services/panel_source.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "services/xtream_api.h"
#include "support/await.h"
#include "support/store_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const std::string kUser = "matrix";
// checkedError searches the error texts for this value, so it is spelled in a way that no ordinary
// message would contain by chance.
const std::string kPassword = "Pw-m4trix-70";

// The time-out column: the panel waits far longer than the client's shortened limits.
constexpr auto kShortLimit = 150ms;
// Far enough above kShortLimit that the client gives up first even on a busy machine.
constexpr int kTimeOutDelayMs = 800;
// Contains the value of kShortLimit as text, so the two have to change together.
constexpr const char* kTimedOut = "Request timed out after 150 ms";
// The slow column: late, but well within the application's own limits (10 s, 15 s, 30 s).
constexpr int kSlowDelayMs = 250;

using Body = PanelFault::Body;

// One way for the panel to misbehave. `shortLimits` makes the cell's client use kShortLimit in
// place of its usual limits, which keeps the time-out column from waiting for many seconds.
struct Column {
    const char* name;
    PanelFault fault;
    bool shortLimits = false;
};

// The order is a contract: the expected outcomes of each row are matched to these columns by
// position alone. Inserting or moving a column means doing the same in all the outcome lists of
// rows().
const std::vector<Column>& columns() {
    static const std::vector<Column> all = {
        {"TimeOut", {.delayMs = kTimeOutDelayMs}, true},
        {"Status404", {.status = 404}},
        {"Status500", {.status = 500}},
        {"CloseMidBody", {.body = Body::CloseMidBody}},
        {"Truncated", {.body = Body::Truncated}},
        {"InvalidUtf8", {.body = Body::InvalidUtf8Json}},
        {"Latin1NoCharset", {.body = Body::Latin1NoCharset}},
        {"NotJson", {.body = Body::NotJson}},
        {"WrongTopLevel", {.body = Body::WrongTopLevel}},
        {"WrongElementType", {.body = Body::WrongElementType}},
        {"Huge50MB", {.body = Body::Huge50MB}},
        {"SlowWithinLimit", {.delayMs = kSlowDelayMs}},
    };
    return all;
}
// Has to equal columns().size(). It sizes the outcome arrays, and the Row test indexes them with
// the number of the column.
constexpr size_t kColumns = 12;

// What a cell ends with: the state the user is left with, and the error text shown (none when
// nothing is shown).
struct Seen {
    std::string state;
    std::optional<std::string> error;
};

// GoogleTest finds this function by its name and argument type and uses it to print a Seen;
// matches() calls it as well for its own message.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{" << s.state << ", error " << (s.error ? "\"" + *s.error + "\"" : "none") << "}";
}

// The expected outcome. `error` null: no error; otherwise the exact text, or, ending in "*", its
// beginning ("*" alone: any text, for the transport's own wording).
struct Expect {
    // Compared exactly; patterns are allowed in `error` alone.
    const char* state;
    const char* error = nullptr;
};

// With "Invalid JSON: *" the 14 characters before the star must begin the text. With "*" alone the
// compared part has length 0, so whatever text there is matches, except an empty one: an error
// that says nothing does not count as shown.
bool textMatches(const std::string& pattern, const std::string& text) {
    if (!pattern.empty() && pattern.back() == '*')
        return !text.empty() && text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return text == pattern;
}

::testing::AssertionResult matches(const Seen& seen, const Expect& expect) {
    const bool stateOk = seen.state == expect.state;
    // Strict both ways: an error that was not expected fails the cell just like an expected one
    // that is missing.
    const bool errorOk = expect.error ? seen.error && textMatches(expect.error, *seen.error) : !seen.error;
    if (stateOk && errorOk)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "expected {" << expect.state << ", error "
        << (expect.error ? std::string("\"") + expect.error + "\"" : "none") << "}, seen ";
    PrintTo(seen, &out);
    return ::testing::AssertionFailure() << out.str();
}

// What the panel answers without faults, each fetched on first use (a run of one row asks only
// for what that row compares with).
class References {
public:
    // Chooses the categories, series and movie that all rows ask for. at(0) throws if the
    // catalogue lacks a channel, movie or series, rather than reading past the end.
    explicit References(PanelServer& panel) : _panel(panel) {
        const Catalogue& catalogue = panel.catalogue();
        channelId = catalogue.channels.at(0).streamId;
        liveCategory = catalogue.channels.at(0).categoryId;
        vodCategory = catalogue.movies.at(0).categoryId;
        seriesCategory = catalogue.series.at(0).categoryId;
        // Takes the first series that suits both rows using it: seriesInfo needs seasons and
        // seriesSubtitles needs tracks. A series whose episodes are sent as an empty array is
        // passed over, as it would give no seasons to compare with.
        for (const auto& s : catalogue.series)
            if (!s.subtitles.empty() && !s.seasons.empty() && !s.episodesAsEmptyArray) {
                seriesId = s.seriesId;
                break;
            }
        for (const auto& m : catalogue.movies)
            if (!m.infoSubtitles.empty()) {
                movieId = m.streamId;
                subtitleUrl = panel.absolute(m.infoSubtitles.front().path);
                break;
            }
        // An id still 0 means that the search found nothing. The check reports it here, where the
        // reason is plain, and not in the rows that would go wrong because of it.
        EXPECT_NE(seriesId, 0) << "the catalogue has no series with seasons and subtitles";
        EXPECT_NE(movieId, 0) << "the catalogue has no movie with subtitles";
    }

    std::string liveCategory, vodCategory, seriesCategory;
    long long seriesId = 0, movieId = 0, channelId = 0;
    std::string subtitleUrl;

    // Every reference must be a real answer, or the classifications tell nothing.
    const std::vector<StreamCategory>& liveCategories() {
        return list(_liveCategories, [](XtreamApi& a) { return a.getLiveCategories(); });
    }
    const std::vector<StreamCategory>& vodCategories() {
        return list(_vodCategories, [](XtreamApi& a) { return a.getVodCategories(); });
    }
    const std::vector<StreamCategory>& seriesCategories() {
        return list(_seriesCategories, [](XtreamApi& a) { return a.getSeriesCategories(); });
    }
    const std::vector<LiveChannel>& channels() {
        return list(_channels, [this](XtreamApi& a) { return a.getLiveStreams(liveCategory); });
    }
    const std::vector<VodItem>& movies() {
        return list(_movies, [this](XtreamApi& a) { return a.getVodStreams(vodCategory); });
    }
    const std::vector<Series>& series() {
        return list(_series, [this](XtreamApi& a) { return a.getSeries(seriesCategory); });
    }
    const std::vector<Season>& seasons() {
        return list(_seasons, [this](XtreamApi& a) { return a.getSeriesInfo(seriesId); });
    }
    const std::vector<SubtitleTrack>& seriesTracks() {
        return list(_seriesTracks, [this](XtreamApi& a) { return a.getSeriesSubtitles(seriesId); });
    }
    const std::vector<SubtitleTrack>& movieTracks() {
        return list(_movieTracks, [this](XtreamApi& a) { return a.getVodSubtitles(movieId); });
    }
    // Hands out the size and not the programmes, because their times depend on when they were
    // asked for.
    size_t guideSize() {
        return list(_guide, [this](XtreamApi& a) { return a.getShortEpg(channelId); }).size();
    }
    // Kept apart from the short guide in a slot of its own. The fullGuide row compares what
    // fetchFullEpg leaves in the holder with this size.
    size_t fullGuideSize() {
        return list(_fullGuide, [this](XtreamApi& a) { return a.getShortEpg(channelId, 100); }).size();
    }
    // Downloaded once, then kept. At least two cues are required because subtitleFile looks at the
    // text of the second one.
    const std::vector<SubtitleCue>& cues() {
        if (!_cues) {
            HttpClient http;
            _cues = await(downloadSubtitleCues(http, subtitleUrl));
            EXPECT_GE(_cues->size(), 2u);
        }
        return *_cues;
    }
    const AppRemoteConfig& served() {
        // Needs no request: the panel's configuration is written out and parsed in place. It has
        // to differ from the defaults, or configName could not tell a successful fetch from a
        // fallback.
        if (!_served) {
            _served = FirebaseConfigService::parseDocument(PanelServer::configDocumentJson(_panel.config()));
            EXPECT_NE(*_served, AppRemoteConfig::defaults());
        }
        return *_served;
    }
    // A configuration unlike both the served and the default one, put in the cache by hand.
    const AppRemoteConfig& cachedCopy() {
        if (!_cachedCopy) {
            // Starts from the served record and changes just the stream type, so that one field
            // decides between "served" and "cached copy".
            AppRemoteConfig::Fields older = served().fields();
            older.defaultStreamType = "m3u8";
            _cachedCopy = AppRemoteConfig(std::move(older));
        }
        return *_cachedCopy;
    }

private:
    // Fetches into `slot` on the first call and answers from it afterwards. The client is made
    // here with its normal time limits and does not know about faults, so a row has to ask for its
    // reference before it calls inject(); otherwise the fault would hit the reference too. The
    // returned reference stays good as long as this object lives.
    template <typename T, typename Fetch>
    const std::vector<T>& list(std::optional<std::vector<T>>& slot, Fetch fetch) {
        if (!slot) {
            XtreamApi api(XtreamServer("Matrix", _panel.baseUrl(), kUser, kPassword));
            slot = await(fetch(api));
            // An empty reference would make "loaded" impossible, as classify answers "empty"
            // before it compares.
            EXPECT_FALSE(slot->empty());
        }
        return *slot;
    }

    PanelServer& _panel;
    // One slot for each kind of answer; an empty optional means "not asked yet", which is
    // different from an empty list.
    std::optional<std::vector<StreamCategory>> _liveCategories, _vodCategories, _seriesCategories;
    std::optional<std::vector<LiveChannel>> _channels;
    std::optional<std::vector<VodItem>> _movies;
    std::optional<std::vector<Series>> _series;
    std::optional<std::vector<Season>> _seasons;
    std::optional<std::vector<SubtitleTrack>> _seriesTracks, _movieTracks;
    std::optional<std::vector<EpgProgram>> _guide, _fullGuide;
    std::optional<std::vector<SubtitleCue>> _cues;
    std::optional<AppRemoteConfig> _served, _cachedCopy;
};

// The classification shared by every list: the answer as the panel meant it, that answer behind
// the records a 50 MB answer puts in front of it, nothing, or something else.
template <typename T> std::string classify(const std::vector<T>& got, const std::vector<T>& reference) {
    // Comes before the comparison, so the name "empty" does not depend on the reference.
    if (got.empty())
        return "empty";
    if (got == reference)
        return "loaded";
    // Compares the end of the list with the whole reference: with 1004 records against a reference
    // of 4, the last 4 decide. The size check comes first, because without it the iterator could
    // be moved to before the beginning of the list.
    if (got.size() > reference.size() &&
        std::equal(reference.begin(), reference.end(), got.end() - std::ptrdiff_t(reference.size())))
        return "loaded after filler";
    return "other (" + std::to_string(got.size()) + " records)";
}

// Passes the error through unchanged. Rows put each error text they report through here, so the
// password check does not have to be repeated in them.
std::optional<std::string> checkedError(std::optional<std::string> error) {
    if (error) {
        EXPECT_EQ(error->find(kPassword), std::string::npos) << "the password shows in: " << *error;
    }
    return error;
}

// One cell's surroundings: the shared panel and store, the column's fault and limits.
struct Cell {
    // The cell holds references to objects the fixture owns and is meant to live no longer than
    // one turn of the loop in the Row test.
    PanelServer& panel;
    References& refs;
    StorageService& storage;
    PreferencesStore& store;
    const Column& column;
    // The name under which the panel knows the request, such as "get_live_streams"; it decides
    // which request the fault applies to and leaves the others alone.
    std::string target;

    // Makes the panel misbehave from now on; rows call it right before the request under test, so
    // that what they set up first is answered normally.
    void inject() const { panel.setFault(target, column.fault); }
    // Outside the time-out column the limits are seconds long, so the answer delayed by 250 ms
    // arrives in time.
    std::chrono::milliseconds singleLimit() const { return column.shortLimits ? kShortLimit : 15000ms; }
    std::chrono::milliseconds listLimit() const { return column.shortLimits ? kShortLimit : 30000ms; }
    std::chrono::milliseconds configLimit() const {
        return column.shortLimits ? kShortLimit : FirebaseConfigService::defaultTimeLimit;
    }
    // Makes a new client on each call, with the limits of the column. Use it for the request under
    // test.
    std::shared_ptr<PanelSource> api() const {
        auto api = std::make_shared<XtreamApi>(XtreamServer("Matrix", panel.baseUrl(), kUser, kPassword));
        api->setTimeLimits(singleLimit(), listLimit());
        return std::make_shared<PanelSource>(api);
    }
    // The same client without shortened limits, for what a row has to load before the fault is
    // set.
    SourcePtr plainApi() const {
        return std::make_shared<PanelSource>(
            std::make_shared<XtreamApi>(XtreamServer("Matrix", panel.baseUrl(), kUser, kPassword)));
    }
    ConfigSettings configSettings() const {
        return {panel.configBaseUrl(), PanelServer::configProject, "demo"};
    }
};

// ---- The rows ------------------------------------------------------------------------------------

Seen login(const Cell& c) {
    ServerProvider holder(c.storage);
    // connect() makes its own client, so the column's limits can only be brought in through the
    // factory. It captures the cell by reference, which is sound because the holder does not
    // outlive this function.
    holder.setSourceFactory([&c](const SavedSource& saved) {
        auto api = std::make_shared<XtreamApi>(saved.panelRecord());
        api->setTimeLimits(c.singleLimit(), c.listLimit());
        return std::make_shared<PanelSource>(api);
    });
    c.inject();
    const bool ok = await(holder.connect(c.panel.baseUrl(), kUser, kPassword, std::string("Matrix")));
    EXPECT_FALSE(holder.isLoading());
    // The returned value, the connection state and the error must tell the same story: true
    // exactly when connected and without an error.
    EXPECT_EQ(ok, holder.isConnected() && !holder.error());
    // State and error are read before disconnect(), which changes what the holder reports. The
    // disconnect then leaves the shared storage without an open session of this cell.
    Seen seen{holder.isConnected() ? "connected" : "idle", checkedError(holder.error())};
    holder.disconnect();
    return seen;
}

// Serves live, movie and series categories alike, since the three holders share these method
// names. The reference is an argument, so the caller has already fetched it, without a fault,
// before inject() runs in here.
template <typename Holder, typename Record>
Seen categories(const Cell& c, const std::vector<Record>& reference) {
    Holder holder;
    c.inject();
    await(holder.loadCategories(c.api()));
    EXPECT_FALSE(holder.isLoadingCategories());
    return {classify(*holder.categories(), reference), checkedError(holder.error())};
}

// Keeps two outcomes apart that look the same on screen: "no entry" means that the load stored
// nothing, so the category can be asked for again; "empty" means that an empty list is held as the
// answer.
template <typename Cache, typename Record>
std::string entryState(const Cache& cache, const typename Cache::key_type& key,
                       const std::vector<Record>& reference) {
    const auto found = cache.find(key);
    return found == cache.end() ? "no entry" : classify(*found->second, reference);
}

Seen liveStreams(const Cell& c) {
    // Fetched before inject(), while the panel still answers normally. The other rows keep the
    // same order.
    const auto& reference = c.refs.channels();
    LiveProvider holder;
    c.inject();
    await(holder.loadChannels(c.api(), c.refs.liveCategory));
    EXPECT_FALSE(holder.isLoadingChannels());
    return {entryState(holder.channelsByCategory(), c.refs.liveCategory, reference),
            checkedError(holder.error())};
}

Seen vodStreams(const Cell& c) {
    const auto& reference = c.refs.movies();
    VodProvider holder;
    c.inject();
    await(holder.loadVod(c.api(), c.refs.vodCategory));
    EXPECT_FALSE(holder.isLoadingVod());
    return {entryState(holder.vodByCategory(), c.refs.vodCategory, reference), checkedError(holder.error())};
}

Seen seriesStreams(const Cell& c) {
    // Asks for the same category as the load below; the two lists would not match otherwise.
    const auto& reference = c.refs.series();
    SeriesProvider holder;
    c.inject();
    await(holder.loadSeries(c.api(), c.refs.seriesCategory));
    EXPECT_FALSE(holder.isLoadingSeries());
    return {entryState(holder.seriesByCategory(), c.refs.seriesCategory, reference),
            checkedError(holder.error())};
}

Seen seriesInfo(const Cell& c) {
    const auto& reference = c.refs.seasons();
    SeriesProvider holder;
    c.inject();
    // Keyed by the number of the series instead of a category text, which is why entryState takes
    // its key type from the cache it is given.
    await(holder.loadSeasons(c.api(), c.refs.seriesId));
    EXPECT_FALSE(holder.isLoadingSeasons());
    return {entryState(holder.seasonsBySeries(), c.refs.seriesId, reference), checkedError(holder.error())};
}

// The lookups never fail; what they give is the whole outcome.
Seen seriesSubtitles(const Cell& c) {
    // Sends the same panel request as seriesInfo, get_series_info, but reads the subtitle tracks
    // out of the answer. The same fault that gives an error there gives an empty list here.
    const auto& reference = c.refs.seriesTracks();
    c.inject();
    return {classify(await(c.api()->seriesSubtitles(c.refs.seriesId)), reference), std::nullopt};
}

Seen vodInfo(const Cell& c) {
    const auto& reference = c.refs.movieTracks();
    c.inject();
    return {classify(await(c.api()->movieSubtitles(c.refs.movieId)), reference), std::nullopt};
}

// Guides move with the clock, so a guide is judged by its size: the panel gives the same number of
// programmes around any instant.
std::string guideState(const EpgProvider& holder, long long id, size_t expectedSize) {
    // Asked first, because a channel that was never loaded and a channel holding an empty guide
    // are different outcomes.
    if (!holder.programsByStream().contains(id))
        return "no entry";
    const auto guide = holder.programsFor(id);
    if (guide->empty())
        return "empty guide held";
    return guide->size() == expectedSize ? "loaded"
                                         : "other (" + std::to_string(guide->size()) + " programmes)";
}

Seen shortGuide(const Cell& c) {
    const size_t referenceSize = c.refs.guideSize();
    EpgProvider holder;
    int notifications = 0;
    // Connected before the load so that both notifications are counted, the one at the start and
    // the one at the end. Two are expected whatever the panel answers, since a failed guide also
    // has to end its loading state.
    QObject::connect(&holder, &EpgProvider::changed, [&] { ++notifications; });
    c.inject();
    await(holder.loadEpg(c.api(), c.refs.channelId));
    EXPECT_FALSE(holder.isLoading(c.refs.channelId));
    EXPECT_TRUE(holder.loadingStreams().empty());
    EXPECT_EQ(notifications, 2);
    return {guideState(holder, c.refs.channelId, referenceSize), std::nullopt};
}

// The guide sheet's longer guide for a channel whose row already holds its short one.
Seen fullGuide(const Cell& c) {
    // Both sizes are fetched before the fault is set, for the short and the long guide use the
    // same panel request.
    const size_t shortSize = c.refs.guideSize();
    const size_t fullSize = c.refs.fullGuideSize();
    EpgProvider holder;
    // Loads the short guide through the client with normal limits and without a fault, so that the
    // cell begins with a guide that could be lost.
    await(holder.loadEpg(c.plainApi(), c.refs.channelId));
    const auto held = holder.programsFor(c.refs.channelId);
    EXPECT_EQ(held->size(), shortSize);
    int notifications = 0;
    // Connected after the first load, whose notifications are not part of the count.
    QObject::connect(&holder, &EpgProvider::changed, [&] { ++notifications; });
    c.inject();
    const auto returned = await(holder.fetchFullEpg(c.api(), c.refs.channelId));
    EXPECT_TRUE(holder.loadingStreams().empty());
    EXPECT_EQ(returned, holder.programsFor(c.refs.channelId)) << "the list given is the list held";
    // Compares the pointers and not the programmes: the same list object means that the holder did
    // not touch its entry, and then it must not notify either. A replaced guide, even an empty
    // one, is a new object and is announced exactly once.
    if (holder.programsFor(c.refs.channelId) == held) {
        EXPECT_EQ(notifications, 0);
        return {"short guide kept", std::nullopt};
    }
    EXPECT_EQ(notifications, 1);
    return {guideState(holder, c.refs.channelId, fullSize), std::nullopt};
}

// Tries the records one after another; References makes sure that the served one is not the
// default, so the first match is the right one.
std::string configName(References& refs, const AppRemoteConfig& config) {
    if (config == refs.served())
        return "served";
    if (config == refs.cachedCopy())
        return "cached copy";
    if (config == AppRemoteConfig::defaults())
        return "default";
    return "other";
}

Seen configuration(const Cell& c, bool withCache) {
    c.refs.cachedCopy();
    // The store is shared by all the cells, and a successful load writes to it, so the copy left
    // by an earlier cell has to go before this one begins.
    c.store.remove(ConfigProvider::cacheKey);
    if (withCache)
        c.store.setString(ConfigProvider::cacheKey, c.refs.cachedCopy().toJson().dump());
    ConfigProvider holder(FirebaseConfigService(c.configSettings(), c.configLimit()),
                          [&c]() -> PreferencesStore& { return c.store; });
    // Collects isLoading() at each notification. The check after the load wants exactly loading,
    // then settled, with or without a fault.
    std::vector<bool> loading;
    QObject::connect(&holder, &ConfigProvider::changed, [&] { loading.push_back(holder.isLoading()); });
    c.inject();
    await(holder.load());
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));

    std::string cache = "none";
    // Decodes the stored text and names it the same way as the record in force, so a cell can show
    // that the two differ. Without a stored text the name stays "none".
    if (const auto text = c.store.getString(ConfigProvider::cacheKey))
        cache = configName(c.refs, AppRemoteConfig::fromJson(nlohmann::json::parse(*text)));
    return {configName(c.refs, holder.config()) + ", cache: " + cache, checkedError(holder.error())};
}

// The download the player runs when a track is picked. A failure leaves the player's selection as
// it was; what arrives becomes the selected track's cues.
Seen subtitleFile(const Cell& c) {
    // The good cues are downloaded before the fault is set; afterwards the same address gives the
    // faulty file.
    const auto& reference = c.refs.cues();
    HttpClient http;
    std::vector<SubtitleCue> cues;
    c.inject();
    // Here the function throws instead of keeping an error in a holder, so the catch plays the
    // part of the player, which leaves its selection alone.
    try {
        cues = await(downloadSubtitleCues(http, c.refs.subtitleUrl));
    } catch (const std::exception& e) {
        return {"selection unchanged", checkedError(errorText(e))};
    }
    auto sameTimes = [](const SubtitleCue& a, const SubtitleCue& b) {
        return a.start == b.start && a.end == b.end;
    };
    // Has to come first. The next check takes end() - 1, which needs at least one cue, and 0 cues
    // would pass the remainder test further down and then have cues[1] read. That next check
    // leaves out the last cue because a cut file may end in the middle of it.
    if (cues.empty())
        return {"selected, no cues", std::nullopt};
    // Timings decide; texts may differ where a charset lacks a character.
    if (cues.size() < reference.size() &&
        std::equal(cues.begin(), cues.end() - 1, reference.begin(), sameTimes))
        return {"selected, first cues", std::nullopt};
    // Accepts the reference once or several times in a row. With 10 reference cues and 30
    // downloaded ones, cue 23 is compared with reference cue 3; the first difference ends the
    // loop.
    if (cues.size() % reference.size() == 0) {
        bool repeated = true;
        for (size_t i = 0; i < cues.size() && repeated; ++i)
            repeated = sameTimes(cues[i], reference[i % reference.size()]);
        if (repeated) {
            // The accents survive whatever the charset the file came in.
            EXPECT_EQ(cues[1].text.rfind("Café, pão e açúcar", 0), 0u) << cues[1].text;
            return {cues.size() == reference.size() ? "selected, all cues" : "selected, cues repeated",
                    std::nullopt};
        }
    }
    // Appears in no expected outcome, so a cell that ends here fails and shows the number of cues.
    return {"other (" + std::to_string(cues.size()) + " cues)", std::nullopt};
}

// ---- The grid ------------------------------------------------------------------------------------

struct Row {
    // Also becomes the name of the test, so it has to be unique and made of letters and digits.
    const char* name;
    // Two rows may name the same request, as shortGuide and fullGuide do; they differ in what the
    // application does with it.
    const char* target; // what the fault names
    std::function<Seen(const Cell&)> run;
    // A row with too few outcomes still compiles: the rest would have a null state, so all twelve
    // have to be written out.
    std::array<Expect, kColumns> expected; // in the order of columns()
};

const std::vector<Row>& rows() {
    // Each row's outcomes follow the columns: TimeOut, Status404, Status500, CloseMidBody,
    // Truncated, InvalidUtf8, Latin1NoCharset, NotJson, WrongTopLevel, WrongElementType, Huge50MB,
    // SlowWithinLimit.
    // Outcomes shared by rows of one kind.
    constexpr const char* T = kTimedOut;
    // Error texts of these holders keep the "Exception: " in front, unlike those of the login and
    // the configuration. An answer with the wrong top level counts as an empty list without an
    // error, and the huge answer is read whole, with its extra records in front.
    const std::array<Expect, kColumns> categoryList = {{
        {"empty", T},
        {"empty", "Exception: Server returned 404"},
        {"empty", "Exception: Server returned 500"},
        {"empty", "*"},
        {"empty", "Exception: Invalid JSON: *"},
        {"empty", "Exception: Invalid UTF-8 data in the answer"},
        {"loaded"},
        {"empty", "Exception: Invalid JSON: *"},
        {"empty"},
        {"empty", "Exception: Unexpected type: list element is not a JSON object"},
        {"loaded after filler"},
        {"loaded"},
    }};
    // Differs from the categories in what a failure leaves: there is no entry at all. Only the
    // wrong top level, which counts as an answer, leaves an empty one.
    const std::array<Expect, kColumns> streamList = {{
        {"no entry", T},
        {"no entry", "Exception: Server returned 404"},
        {"no entry", "Exception: Server returned 500"},
        {"no entry", "*"},
        {"no entry", "Exception: Invalid JSON: *"},
        {"no entry", "Exception: Invalid UTF-8 data in the answer"},
        {"loaded"},
        {"no entry", "Exception: Invalid JSON: *"},
        {"empty"},
        {"no entry", "Exception: Unexpected type: list element is not a JSON object"},
        {"loaded after filler"},
        {"loaded"},
    }};
    // No cell has an error, because a lookup gives an empty list for a failure as well as for an
    // answer without tracks.
    const std::array<Expect, kColumns> lookup = {{
        {"empty"},
        {"empty"},
        {"empty"},
        {"empty"},
        {"empty"},
        {"empty"},
        {"loaded"},
        {"empty"},
        {"empty"},
        {"empty"},
        {"loaded"},
        {"loaded"},
    }};
    // Status 404 stands out: it is no error, and the default record goes into the cache. The huge
    // answer is refused here at 4 MB, whereas the panel lists accept it. In the cells with an
    // error nothing is written to the cache.
    const std::array<Expect, kColumns> configFailures = {{
        {"default, cache: none", T},
        {"default, cache: default"},
        {"default, cache: none", "Failed to fetch config (500)"},
        {"default, cache: none", "*"},
        {"default, cache: none", "Invalid JSON: *"},
        {"default, cache: none", "Invalid UTF-8 data in the answer"},
        {"served, cache: served"},
        {"default, cache: none", "Invalid JSON: *"},
        {"default, cache: none", "Unexpected type: the configuration document is not a JSON object"},
        {"default, cache: none", "Unexpected type: portal is not a JSON object"},
        {"default, cache: none", "Answer too large (over 4 MB)"},
        {"served, cache: served"},
    }};
    // Derives the row with a cached copy from the one without: where an error was expected, the
    // copy is in force, stays in the cache and hides the error. Cells without an error stay as
    // they are, so a 404 still replaces the cached copy with the defaults. The array is taken by
    // value, which leaves the original list unchanged for the row that uses it directly.
    auto withCache = [](std::array<Expect, kColumns> e) {
        for (auto& cell : e)
            if (cell.error) {
                cell.state = "cached copy, cache: cached copy";
                cell.error = nullptr;
            }
        return e;
    };

    // Built on the first call and kept, so references to rows stay good for the whole run. The
    // position of a row is the parameter of its test and its line in the written table.
    static const std::vector<Row> all = {
        {"login",
         "login",
         login,
         {{
             {"idle", T},
             {"idle", "Server returned 404"},
             {"idle", "Server returned 500"},
             {"idle", "*"},
             {"idle", "Invalid JSON: *"},
             {"idle", "Invalid UTF-8 data in the answer"},
             {"connected"},
             {"idle", "Invalid JSON: *"},
             {"idle", "Unexpected response format"},
             {"idle", "Unexpected type: \"user_info\" is not a JSON object"},
             {"connected"},
             {"connected"},
         }}},
        {"liveCategories", "get_live_categories",
         [](const Cell& c) { return categories<LiveProvider>(c, c.refs.liveCategories()); }, categoryList},
        {"vodCategories", "get_vod_categories",
         [](const Cell& c) { return categories<VodProvider>(c, c.refs.vodCategories()); }, categoryList},
        {"seriesCategories", "get_series_categories",
         [](const Cell& c) { return categories<SeriesProvider>(c, c.refs.seriesCategories()); },
         categoryList},
        {"liveStreams", "get_live_streams", liveStreams, streamList},
        {"vodStreams", "get_vod_streams", vodStreams, streamList},
        {"series", "get_series", seriesStreams, streamList},
        {"seriesInfo",
         "get_series_info",
         seriesInfo,
         {{
             {"no entry", T},
             {"no entry", "Exception: Server returned 404"},
             {"no entry", "Exception: Server returned 500"},
             {"no entry", "*"},
             {"no entry", "Exception: Invalid JSON: *"},
             {"no entry", "Exception: Invalid UTF-8 data in the answer"},
             {"loaded"},
             {"no entry", "Exception: Invalid JSON: *"},
             {"no entry", "Exception: Unexpected response format"},
             {"no entry", "Exception: Unexpected type: an episode is not a JSON object"},
             {"loaded"},
             {"loaded"},
         }}},
        {"seriesSubtitles", "get_series_info", seriesSubtitles, lookup},
        {"shortGuide",
         "get_short_epg",
         shortGuide,
         {{
             {"empty guide held"},
             {"empty guide held"},
             {"empty guide held"},
             {"empty guide held"},
             {"empty guide held"},
             {"empty guide held"},
             {"loaded"},
             {"empty guide held"},
             {"empty guide held"},
             {"empty guide held"},
             {"loaded"},
             {"loaded"},
         }}},
        // A status other than 200, or an answer without entries, is an empty guide that replaces the
        // held one; a failed request keeps it.
        {"fullGuide",
         "get_short_epg",
         fullGuide,
         {{
             {"short guide kept"},
             {"empty guide held"},
             {"empty guide held"},
             {"short guide kept"},
             {"short guide kept"},
             {"short guide kept"},
             {"loaded"},
             {"short guide kept"},
             {"empty guide held"},
             {"short guide kept"},
             {"loaded"},
             {"loaded"},
         }}},
        {"vodInfo", "get_vod_info", vodInfo, lookup},
        {"config", "config", [](const Cell& c) { return configuration(c, false); }, configFailures},
        {"configCached", "config", [](const Cell& c) { return configuration(c, true); },
         withCache(configFailures)},
        // A late file still arrives within the download's time limit and is used; a file larger
        // than any subtitle file is refused.
        {"subtitleFile",
         "subtitle",
         subtitleFile,
         {{
             {"selected, all cues"},
             {"selection unchanged", "Exception: Subtitle download answered 404"},
             {"selection unchanged", "Exception: Subtitle download answered 500"},
             {"selection unchanged", "*"},
             {"selected, first cues"},
             {"selection unchanged", "Exception: Invalid UTF-8 data in the answer"},
             {"selected, all cues"},
             {"selected, no cues"},
             {"selected, no cues"},
             {"selected, no cues"},
             {"selection unchanged", "Exception: Answer too large (over 20 MB)"},
             {"selected, all cues"},
         }}},
    };
    return all;
}

// The parameter is an index into rows(). Panel, stores and references are static, since starting
// them and fetching the references again for each row would cost far more time than the cells
// need.
class FaultMatrix : public ::testing::TestWithParam<size_t> {
protected:
    // The order follows the dependencies: the files need the folder, the storage needs the thread,
    // and the references read the panel's catalogue as soon as they are made.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        store = new PreferencesStore(dir->filePath("preferences.sqlite"));
        thread = new StoreThread(storeFilesIn(dir->path()));
        storage = new StorageService(*thread);
        // Name and password have to be those the cells log in with. Seed and sizes together have
        // to give a catalogue with a movie that has subtitles and a series that has seasons and
        // subtitles, which References checks.
        panel = new PanelServer(PanelOptions{
            .username = kUser, .password = kPassword, .seed = 5, .channels = 30, .movies = 30, .series = 12});
        refs = new References(*panel);
    }
    static void TearDownTestSuite() {
        writeTable();
        // Deleted in the reverse order of creation, so that nothing outlives what it refers to:
        // the references hold the panel, the storage holds the thread, and the folder goes last
        // because the store files lie in it.
        delete refs;
        delete panel;
        delete storage;
        delete thread;
        delete store;
        delete dir;
    }
    // Takes away the fault of the row's last cell, so the shared panel answers normally again when
    // the next test begins.
    void TearDown() override { panel->clearFaults(); }

    // The grid as seen, for the closing note of a run.
    static void writeTable() {
        const char* path = std::getenv("ORV_FAULT_MATRIX_TABLE");
        // Nothing is written without the variable, nor when no cell has run, so an earlier table
        // is not replaced by one without results.
        if (!path || seen.empty())
            return;
        std::ofstream out(path);
        out << "| request |";
        for (const auto& column : columns())
            out << " " << column.name << " |";
        out << "\n|---|";
        for (size_t i = 0; i < columns().size(); ++i)
            out << "---|";
        out << "\n";
        for (size_t r = 0; r < rows().size(); ++r) {
            out << "| " << rows()[r].name << " |";
            for (size_t c = 0; c < columns().size(); ++c) {
                // Looked up with find() because a run of selected rows leaves gaps; these cells
                // say "(not run)" and the table keeps its full shape.
                const auto found = seen.find({r, c});
                std::string text = "(not run)";
                if (found != seen.end()) {
                    text = found->second.state;
                    if (found->second.error)
                        text += "; error \"" + *found->second.error + "\"";
                }
                // A vertical bar inside an outcome would end the Markdown cell early and shift the
                // rest of the line.
                for (char& ch : text)
                    if (ch == '|')
                        ch = '/';
                out << " " << text << " |";
            }
            out << "\n";
        }
    }

    static QTemporaryDir* dir;
    static PreferencesStore* store;
    static StoreThread* thread;
    static StorageService* storage;
    static PanelServer* panel;
    static References* refs;
    // Outcomes by row and column number, gathered over all the tests of the suite and read once at
    // its end by writeTable().
    static std::map<std::pair<size_t, size_t>, Seen> seen;
};

// Static members need these definitions outside the class. The pointers are null until
// SetUpTestSuite() runs, so nothing may use them while the tests are being registered.
QTemporaryDir* FaultMatrix::dir = nullptr;
PreferencesStore* FaultMatrix::store = nullptr;
StoreThread* FaultMatrix::thread = nullptr;
StorageService* FaultMatrix::storage = nullptr;
PanelServer* FaultMatrix::panel = nullptr;
References* FaultMatrix::refs = nullptr;
std::map<std::pair<size_t, size_t>, Seen> FaultMatrix::seen;

} // namespace

// One test per request, so that a run of the whole program shares one server while each request
// still shows as a test of its own; the cells of a row name themselves in every failure.
TEST_P(FaultMatrix, Row) {
    const size_t r = GetParam();
    const Row& row = rows()[r];
    // All the columns run even if one fails, since the checks in the loop are EXPECTs; one run
    // therefore shows everything that is wrong with a request.
    for (size_t c = 0; c < columns().size(); ++c) {
        const std::string name = std::string(row.name) + " x " + columns()[c].name;
        SCOPED_TRACE(name);
        // The fault of the previous column is still set at this point. Without this call it would
        // hit the preparations of the next cell, including a reference fetched for the first time.
        panel->clearFaults();
        const Cell cell{*panel, *refs, *storage, *store, columns()[c], row.target};
        const Seen outcome = row.run(cell);
        // Stored before the comparison, so a cell that fails also appears in the table with what
        // was really seen.
        seen[{r, c}] = outcome;
        EXPECT_TRUE(matches(outcome, row.expected[c])) << name;
    }
}

// The parameters run from 0 to the last row, so a row added to rows() gets its test without a
// change here.
INSTANTIATE_TEST_SUITE_P(Requests, FaultMatrix, ::testing::Range<size_t>(0, rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Names the test after its row instead of its number, which lets a
                             // single request be chosen with a test filter.
                             return std::string(rows()[info.param].name);
                         });
