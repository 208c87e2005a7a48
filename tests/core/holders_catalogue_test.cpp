// The live, movie and series holders against the demo panel: what is asked for, what is kept, what is
// notified, and what a clear does to loads still running.

#include "holders_fixture.h"

#include "providers/live_provider.h"
#include "providers/series_provider.h"
#include "providers/vod_provider.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <optional>

namespace {

struct Holders {
    LiveProvider live;
    VodProvider vod;
    SeriesProvider series;
};

// What a holder shows at one moment, under the same names for all three kinds. A default State
// means idle with no error, which is why tests compare with State{}.
struct State {
    bool loadingCategories = false;
    bool loadingStreams = false;
    std::optional<std::string> error;
    bool operator==(const State&) const = default;
};

// One kind of catalogue, seen through the same questions.
struct Kind {
    const char* name;
    std::string categoriesAction; // as the request's query carries it
    // Requests are counted by substring, so the fragment must not match the categories request
    // too. The series entry ends in an ampersand for this: "action=get_series" alone would also
    // count get_series_categories.
    std::string streamsAction;
    std::string categoriesTarget; // as a fault names it
    std::string streamsTarget;
    std::function<QCoro::Task<void>(Holders&, SourcePtr)> loadCategories;
    std::function<QCoro::Task<void>(Holders&, SourcePtr, std::string)> loadStreams;
    std::function<size_t(Holders&)> categoryCount;
    // An empty optional means the category was never stored; zero means it was loaded and had no
    // streams. listFor gives zero for both, so tests that care about the difference ask here.
    std::function<std::optional<size_t>(Holders&, const std::string&)> held; // size of the entry, if any
    std::function<size_t(Holders&, const std::string&)> listFor;
    // Goes to the source without a holder, which gives the expected size independently. It still
    // reaches the panel and adds to the stream request count.
    std::function<size_t(SourcePtr, const std::string&)> askDirectly;
    std::function<State(Holders&)> state;
    std::function<void(Holders&)> clear;
    std::function<QObject*(Holders&)> holder;
    std::function<QMetaObject::Connection(Holders&, std::function<void()>)> onChanged;
};

// Looks up with find so that the question itself never adds an entry. The explicit optional gives
// both arms of the conditional a common type.
template <typename Cache> std::optional<size_t> entrySize(const Cache& cache, const std::string& id) {
    const auto found = cache.find(id);
    return found == cache.end() ? std::nullopt : std::optional<size_t>(found->second->size());
}

// Built on first use and kept for the whole run, so references to its entries stay valid in tests
// and callbacks. The order live, vod, series is relied on: the test parameter is an index into
// this list, and someCategory picks the catalogue by the same index.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"live", "action=get_live_categories", "action=get_live_streams", "get_live_categories",
         "get_live_streams", [](Holders& h, SourcePtr api) { return h.live.loadCategories(api); },
         [](Holders& h, SourcePtr api, std::string id) { return h.live.loadChannels(api, id); },
         [](Holders& h) { return h.live.categories()->size(); },
         [](Holders& h, const std::string& id) { return entrySize(h.live.channelsByCategory(), id); },
         [](Holders& h, const std::string& id) { return h.live.channelsFor(id)->size(); },
         [](SourcePtr api, const std::string& id) { return await(api->liveChannels(id)).size(); },
         [](Holders& h) {
             return State{h.live.isLoadingCategories(), h.live.isLoadingChannels(), h.live.error()};
         },
         [](Holders& h) { h.live.clear(); }, [](Holders& h) -> QObject* { return &h.live; },
         [](Holders& h, std::function<void()> f) {
             // Connected without a context object, so the callback lasts until the returned
             // connection is cut or the holder is destroyed.
             return QObject::connect(&h.live, &LiveProvider::changed, f);
         }},
        {"vod", "action=get_vod_categories", "action=get_vod_streams", "get_vod_categories",
         "get_vod_streams", [](Holders& h, SourcePtr api) { return h.vod.loadCategories(api); },
         [](Holders& h, SourcePtr api, std::string id) { return h.vod.loadVod(api, id); },
         [](Holders& h) { return h.vod.categories()->size(); },
         [](Holders& h, const std::string& id) { return entrySize(h.vod.vodByCategory(), id); },
         [](Holders& h, const std::string& id) { return h.vod.vodFor(id)->size(); },
         [](SourcePtr api, const std::string& id) { return await(api->movies(id)).size(); },
         [](Holders& h) {
             return State{h.vod.isLoadingCategories(), h.vod.isLoadingVod(), h.vod.error()};
         },
         [](Holders& h) { h.vod.clear(); }, [](Holders& h) -> QObject* { return &h.vod; },
         [](Holders& h, std::function<void()> f) {
             return QObject::connect(&h.vod, &VodProvider::changed, f);
         }},
        {"series", "action=get_series_categories", "action=get_series&", "get_series_categories",
         "get_series", [](Holders& h, SourcePtr api) { return h.series.loadCategories(api); },
         [](Holders& h, SourcePtr api, std::string id) { return h.series.loadSeries(api, id); },
         [](Holders& h) { return h.series.categories()->size(); },
         [](Holders& h, const std::string& id) { return entrySize(h.series.seriesByCategory(), id); },
         [](Holders& h, const std::string& id) { return h.series.seriesFor(id)->size(); },
         [](SourcePtr api, const std::string& id) { return await(api->series(id)).size(); },
         [](Holders& h) {
             return State{h.series.isLoadingCategories(), h.series.isLoadingSeries(), h.series.error()};
         },
         [](Holders& h) { h.series.clear(); }, [](Holders& h) -> QObject* { return &h.series; },
         [](Holders& h, std::function<void()> f) {
             return QObject::connect(&h.series, &SeriesProvider::changed, f);
         }},
    };
    return all;
}

// Runs each test once per kind, with its own panel and empty holders, so request counts and the
// log start at zero. The parameter is an index into kinds().
class CatalogueHolders : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        panel = std::make_unique<PanelServer>(PanelOptions{.channels = 120, .movies = 120, .series = 40});
        api = demoSource(*panel);
        const Kind& k = kind();
        // Stores the state as it is during each changed(), so the log shows the order of flag and
        // error changes and not just the final result. A usual load leaves two entries: started,
        // then finished.
        _connection = k.onChanged(holders, [this, &k] { log.push_back(k.state(holders)); });
    }
    // The callback writes to log, which is declared after holders and therefore destroyed before
    // them. Cutting the connection here means no late changed() can reach a dead vector.
    void TearDown() override { QObject::disconnect(_connection); }

    const Kind& kind() const { return kinds()[GetParam()]; }
    int categoryRequests() const { return requestsWith(*panel, kind().categoriesAction); }
    int streamRequests() const { return requestsWith(*panel, kind().streamsAction); }
    // A category the panel has, with streams in it.
    std::string someCategory() {
        const auto& categories = GetParam() == 0   ? panel->catalogue().liveCategories
                                 : GetParam() == 1 ? panel->catalogue().vodCategories
                                                   : panel->catalogue().seriesCategories;
        return categories.front().id;
    }

    std::unique_ptr<PanelServer> panel;
    Holders holders;
    SourcePtr api;
    std::vector<State> log;

private:
    QMetaObject::Connection _connection;
};

} // namespace

TEST_P(CatalogueHolders, CategoriesAreAskedForOnceAndASecondCallIsSilent) {
    const Kind& k = kind();
    await(k.loadCategories(holders, api));
    EXPECT_GT(k.categoryCount(holders), 0u);
    // The first entry is the start and the second the end. With the flag already down in the
    // second, the list and the flag are announced together in one notification.
    EXPECT_EQ(log, (std::vector<State>{{true, false, {}}, {false, false, {}}}));

    await(k.loadCategories(holders, api));
    EXPECT_EQ(categoryRequests(), 1);
    EXPECT_EQ(log.size(), 2u);
}

TEST_P(CatalogueHolders, AnEmptyCategoryListIsAskedForAgain) {
    const Kind& k = kind();
    // This answer is read as an empty list and not as a failure: the state below has no error.
    panel->setFault(k.categoriesTarget, PanelFault{.body = PanelFault::Body::WrongTopLevel});
    await(k.loadCategories(holders, api));
    EXPECT_EQ(k.categoryCount(holders), 0u);
    EXPECT_EQ(k.state(holders), State{});

    panel->clearFaults();
    await(k.loadCategories(holders, api));
    EXPECT_GT(k.categoryCount(holders), 0u);
    // For categories an empty list counts as not loaded, so the second call goes out again.
    // Streams differ: there an empty answer is held and not repeated.
    EXPECT_EQ(categoryRequests(), 2);
}

TEST_P(CatalogueHolders, StreamsAreHeldPerCategoryAndAnEmptyAnswerCountsAsLoaded) {
    const Kind& k = kind();
    const std::string id = someCategory();
    // Asked before the holder loads anything, and not through it, so the log stays empty until the
    // load under test.
    const size_t expected = k.askDirectly(api, id);
    ASSERT_GT(expected, 0u);

    await(k.loadStreams(holders, api, id));
    EXPECT_EQ(k.held(holders, id), expected);
    EXPECT_EQ(k.listFor(holders, id), expected);
    EXPECT_EQ(log, (std::vector<State>{{false, true, {}}, {false, false, {}}}));

    // A category the panel does not know answers with an empty list, which is held like any other.
    await(k.loadStreams(holders, api, "9999999"));
    EXPECT_EQ(k.held(holders, "9999999"), 0u);

    // Taken as a baseline because the direct question above has already added a request for this
    // category; an absolute count would have to include it.
    const int asked = streamRequests();
    await(k.loadStreams(holders, api, id));
    await(k.loadStreams(holders, api, "9999999"));
    EXPECT_EQ(streamRequests(), asked);
    // Two loads that reached the panel made two entries each. The two repeated calls added none.
    EXPECT_EQ(log.size(), 4u);

    // Asking for a category never loaded gives an empty list and stores nothing.
    EXPECT_EQ(k.listFor(holders, "never"), 0u);
    EXPECT_FALSE(k.held(holders, "never"));
}

TEST_P(CatalogueHolders, AFailureKeepsItsFullTextAndIsAskedForAgain) {
    const Kind& k = kind();
    const std::string id = someCategory();

    panel->setFault(k.streamsTarget, PanelFault{.status = 500});
    await(k.loadStreams(holders, api, id));
    EXPECT_FALSE(k.held(holders, id));
    // The flag falls and the error appears in the same notification, so a listener never sees a
    // finished load without its error. The failed category gets no entry, which is what lets the
    // next call ask again.
    EXPECT_EQ(log, (std::vector<State>{{false, true, {}}, {false, false, "Exception: Server returned 500"}}));

    panel->clearFaults();
    await(k.loadStreams(holders, api, id));
    EXPECT_GT(k.held(holders, id).value_or(0), 0u);
    EXPECT_EQ(log.at(2), (State{false, true, {}})); // the error goes when the next load starts
    EXPECT_EQ(k.state(holders), State{});

    // The category load keeps errors in the same way. Only the prefix is compared here, since
    // rfind from position 0 tests how the text begins; the rest is printed if the check fails.
    panel->setFault(k.categoriesTarget, PanelFault{.body = PanelFault::Body::NotJson});
    await(k.loadCategories(holders, api));
    EXPECT_EQ(k.categoryCount(holders), 0u);
    ASSERT_TRUE(k.state(holders).error);
    EXPECT_EQ(k.state(holders).error->rfind("Exception: ", 0), 0u) << *k.state(holders).error;
}

TEST_P(CatalogueHolders, AClearDropsWhatALoadStillRunningBringsBack) {
    const Kind& k = kind();
    const std::string id = someCategory();

    // Both requests are out; their answers are read only once the event loop runs.
    auto streams = k.loadStreams(holders, api, id);
    // QCoro tasks start running when called, not when awaited, so both loading flags are up before
    // the clear below.
    auto categories = k.loadCategories(holders, api);
    k.clear(holders);
    EXPECT_EQ(log.back(), (State{true, true, {}})); // the clear notifies; the flags stay raised
    // Both tasks must be awaited to the end: only then have the late answers been handled, and the
    // checks that follow mean something. The final state also shows that each load lowers its own
    // flag even though its result is dropped.
    await(std::move(streams));
    await(std::move(categories));
    EXPECT_FALSE(k.held(holders, id));
    EXPECT_EQ(k.categoryCount(holders), 0u);
    EXPECT_EQ(k.state(holders), State{});

    // A failure that lands after a clear leaves no error behind either.
    panel->setFault(k.streamsTarget, PanelFault{.status = 500});
    // The error path needs the same check as the success path, or a clear could be followed by an
    // error from the previous session.
    auto failing = k.loadStreams(holders, api, id);
    k.clear(holders);
    await(std::move(failing));
    EXPECT_EQ(k.state(holders), State{});

    // The first load after a clear fills the emptied cache.
    panel->clearFaults();
    // Also shows that a clear rejects only the loads begun before it, not later ones.
    await(k.loadStreams(holders, api, id));
    EXPECT_GT(k.held(holders, id).value_or(0), 0u);
}

// Range excludes its end, so this gives indexes 0, 1 and 2. A kind added to kinds() is not tested
// until the end is raised. The name function puts live, vod or series in the test name in place of
// the index.
INSTANTIATE_TEST_SUITE_P(Kinds, CatalogueHolders, ::testing::Range<size_t>(0, 3),
                         [](const auto& info) { return std::string(kinds()[info.param].name); });

TEST(SeriesSeasons, HeldSortedAndKeptApartFromNeverLoaded) {
    PanelServer panel(PanelOptions{.channels = 10, .movies = 10, .series = 40});
    const SourcePtr api = demoSource(panel);
    SeriesProvider holder;
    const auto& all = panel.catalogue().series;
    // Needs at least two seasons, since one alone cannot be out of order, and must leave out the
    // series whose episodes make the query fail.
    const auto outOfOrder = std::find_if(all.begin(), all.end(), [](const SeriesRecord& s) {
        return s.seasonsOutOfOrder && s.seasons.size() > 1 && !s.episodesAsEmptyArray;
    });
    // Stops the test here if the demo data has no such series, because the next line reads through
    // the iterator.
    ASSERT_NE(outOfOrder, all.end());
    const long long id = outOfOrder->seriesId;

    // Null means never loaded, unlike the stream lists, which give an empty list in that case.
    EXPECT_EQ(holder.seasonsFor(id), nullptr);
    await(holder.loadSeasons(api, id));
    const SharedList<Season> seasons = holder.seasonsFor(id);
    ASSERT_NE(seasons, nullptr);
    ASSERT_EQ(seasons->size(), outOfOrder->seasons.size());
    // The strict comparison rules out repeated season numbers as well as wrong order. Starting at
    // 1 keeps the index i - 1 in range.
    for (size_t i = 1; i < seasons->size(); ++i)
        EXPECT_LT((*seasons)[i - 1].seasonNumber(), (*seasons)[i].seasonNumber());
    await(holder.loadSeasons(api, id));
    // Counted before another series is asked for, because the match is by substring: series_id=1
    // would also count series_id=12.
    EXPECT_EQ(requestsWith(panel, "series_id=" + std::to_string(id)), 1);

    // A panel that sends "episodes" as an array fails the query: the error is kept, nothing is held.
    const auto broken =
        std::find_if(all.begin(), all.end(), [](const SeriesRecord& s) { return s.episodesAsEmptyArray; });
    ASSERT_NE(broken, all.end());
    await(holder.loadSeasons(api, broken->seriesId));
    EXPECT_EQ(holder.seasonsFor(broken->seriesId), nullptr);
    ASSERT_TRUE(holder.error());
    EXPECT_EQ(holder.error()->rfind("Exception: ", 0), 0u);
    EXPECT_FALSE(holder.isLoadingSeasons());
}

TEST(CatalogueModels, FollowTheHolderAndShareItsLists) {
    PanelServer panel(PanelOptions{.channels = 60, .movies = 10, .series = 10});
    const SourcePtr api = demoSource(panel);
    const std::string id = panel.catalogue().liveCategories.front().id;
    LiveProvider live;
    // Made before anything is loaded, so the rows seen later can only come from the model
    // following the holder. The test owns this model.
    std::unique_ptr<RecordListModel> model(live.channelsModel(QString::fromStdString(id)));
    EXPECT_EQ(model->rowCount(), 0);

    // The QML route: the client travels as an opaque value; an undefined one does nothing.
    live.loadChannels(QVariant(), QString::fromStdString(id));
    EXPECT_FALSE(live.isLoadingChannels());
    live.loadChannels(QVariant::fromValue(api), QString::fromStdString(id));
    EXPECT_TRUE(live.isLoadingChannels());
    // The start notification has already gone out by the time loadChannels returns, so the next
    // changed() waited for here is the one that ends the load.
    QCoro::waitFor(qCoro(&live, &LiveProvider::changed));

    const SharedList<LiveChannel> channels = live.channelsFor(id);
    ASSERT_GT(channels->size(), 0u);
    EXPECT_EQ(model->rowCount(), int(channels->size()));
    // Compares the shared pointers, not the contents: equal lists in separate memory would fail.
    // The cast relies on channelsModel making a ChannelListModel.
    EXPECT_EQ(static_cast<ChannelListModel*>(model.get())->list(),
              channels); // the same list, not a copy
    const QVariantMap first = model->get(0);
    EXPECT_EQ(first.value("name").toString().toStdString(), channels->front().name());
    EXPECT_EQ(first.value("streamId").toLongLong(), channels->front().streamId());
    EXPECT_EQ(first.value("tvArchive").toBool(), channels->front().tvArchive());
    EXPECT_TRUE(model->roleNames().values().contains("streamIcon"));

    await(live.loadCategories(api));
    // Read by property name through the meta-object system, as QML does. The pointer is kept to
    // check below that the same model empties on a clear.
    auto* categories = live.property("categories").value<RecordListModel*>();
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->rowCount(), int(live.categories()->size()));

    // Both models must drop their rows along with the holder, although the test still holds the
    // old channel list through its own shared pointer.
    live.clear();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(categories->rowCount(), 0);
}
