// The browsing pages' player-opening actions and the search catalogue load, against the real
// panel server on loopback.
#include "panel_server.h"
#include "screens/page_actions.h"
#include "screens/search_screen_state.h"
#include "services/panel_source.h"
#include "services/xtream_api.h"
#include "support/await.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace {

// Records each playerRequested argument map. The connection captures this object's address with no
// receiver context, so it must stay in place for as long as the page can emit.
struct Opened {
    std::vector<QVariantMap> requests;
    void watch(PageActions& page) {
        QObject::connect(&page, &PageActions::playerRequested,
                         [this](const QVariantMap& a) { requests.push_back(a); });
    }
};

// One server is started on first use and shared by the tests of this process, so a fault set by
// one test would leak into the next without the reset in TearDown. The source is a fixture member
// and is therefore built anew for each test.
struct BrowsePanel : ::testing::Test {
    static PanelServer& panel() {
        static PanelServer server(PanelOptions{.channels = 60, .movies = 80, .series = 30});
        return server;
    }
    SourcePtr api = std::make_shared<PanelSource>(
        std::make_shared<XtreamApi>(XtreamServer("demo", panel().baseUrl(), "demo", "demo")));
    void TearDown() override { panel().clearFaults(); }

    // The reference points into the catalogue of the static server, so it outlives the fixture.
    // Throwing when nothing fits makes the test fail rather than run on a movie without tracks.
    static const MovieRecord& movieWithSubtitles() {
        for (const auto& m : panel().catalogue().movies)
            if (!m.infoSubtitles.empty() && m.containerExtension)
                return m;
        throw std::runtime_error("no movie with subtitles");
    }
};

bool endsWith(const QString& text, const QString& tail) {
    return text.endsWith(tail);
}

} // namespace

TEST_F(BrowsePanel, MovieOpensWithItsSubtitleTracks) {
    const auto& movie = movieWithSubtitles();
    PageActions page;
    Opened opened;
    opened.watch(page);
    EXPECT_TRUE(await(page.playVod(api, movie.streamId, movie.name, "mkv")));
    ASSERT_EQ(opened.requests.size(), 1u);
    const auto& args = opened.requests[0];
    EXPECT_EQ(args["title"].toString().toStdString(), movie.name);
    EXPECT_TRUE(
        endsWith(args["url"].toString(), "/movie/demo/demo/" + QString::number(movie.streamId) + ".mkv"));
    EXPECT_FALSE(args["isLive"].toBool());
    const auto tracks = args["subtitles"].toList();
    // The panel record holds subtitles in two lists and the player is offered both, so the
    // expected count is their sum.
    EXPECT_EQ(std::size_t(tracks.size()), movie.infoSubtitles.size() + movie.movieDataSubtitles.size());
    EXPECT_TRUE(tracks[0].toMap()["url"].toString().contains("/subtitles/movie/"));
}

TEST_F(BrowsePanel, FailedSubtitleLookupStillPlays) {
    // Only the lookup that supplies subtitles fails; the player must still open, with an empty
    // track list.
    panel().setFault("get_vod_info", PanelFault{.status = 500});
    PageActions page;
    Opened opened;
    opened.watch(page);
    EXPECT_TRUE(await(page.playVod(api, 1, "Movie", "mp4")));
    ASSERT_EQ(opened.requests.size(), 1u);
    EXPECT_TRUE(opened.requests[0]["subtitles"].toList().isEmpty());
}

TEST_F(BrowsePanel, LeavingThePageDuringTheLookupOpensNoPlayer) {
    const auto& movie = movieWithSubtitles();
    // The delays hold the answers back so that the page can be hidden or deleted while the lookup
    // is still pending.
    panel().setFault("get_vod_info", PanelFault{.delayMs = 300});
    panel().setFault("get_series_info", PanelFault{.delayMs = 300});
    {
        // page taken off the stack while the panel answers
        PageActions page;
        Opened opened;
        opened.watch(page);
        auto running = page.playVod(api, movie.streamId, movie.name, "mp4");
        page.setShown(false);
        EXPECT_FALSE(await(std::move(running)));
        EXPECT_TRUE(opened.requests.empty());
    }
    {
        // page destroyed meanwhile
        auto* page = new PageActions;
        auto running = page->playEpisode(api, "Show", 1, Episode(5, 1, 1, "", "mkv", std::nullopt));
        // The pending call must finish with false once its page is gone, without touching the
        // deleted object.
        delete page;
        EXPECT_FALSE(await(std::move(running)));
    }
}

TEST_F(BrowsePanel, EpisodesPreferTheirDirectSource) {
    const SeriesRecord* series = nullptr;
    // The loop has no break, so the last series that has both seasons and subtitles is used.
    for (const auto& s : panel().catalogue().series)
        if (!s.seasons.empty() && !s.subtitles.empty())
            series = &s;
    ASSERT_TRUE(series);
    PageActions page;
    Opened opened;
    opened.watch(page);
    // Episode takes the episode number before the season: (77, 3, 2) is season 2, episode 3,
    // titled "Show S2E3". With no direct source the address is built from the id and the
    // extension.
    EXPECT_TRUE(
        await(page.playEpisode(api, "Show", series->seriesId, Episode(77, 3, 2, "", "mkv", std::nullopt))));
    EXPECT_TRUE(await(page.playEpisode(api, "Show", series->seriesId, Episode(78, 4, 2, "", "mkv", ""))));
    EXPECT_TRUE(await(page.playEpisode(api, "Show", series->seriesId,
                                       Episode(79, 5, 10, "", "mkv", "http://cdn.example/e79.mkv"))));
    ASSERT_EQ(opened.requests.size(), 3u);
    EXPECT_EQ(opened.requests[0]["title"], "Show S2E3");
    EXPECT_TRUE(endsWith(opened.requests[0]["url"].toString(), "/series/demo/demo/77.mkv"));
    EXPECT_TRUE(endsWith(opened.requests[1]["url"].toString(), "/series/demo/demo/78.mkv"));
    EXPECT_EQ(opened.requests[2]["title"], "Show S10E5");
    EXPECT_EQ(opened.requests[2]["url"], "http://cdn.example/e79.mkv");
    // every episode of a series is offered the series' tracks
    for (const auto& r : opened.requests)
        EXPECT_EQ(std::size_t(r["subtitles"].toList().size()), series->subtitles.size());
}

TEST_F(BrowsePanel, LiveAndReplayAddresses) {
    PageActions page;
    Opened opened;
    opened.watch(page);
    // A call without a source returns false and emits nothing, so the three calls here leave two
    // requests.
    EXPECT_FALSE(page.playChannel(PageActions::Api{}, 5, "News", "ts"));
    EXPECT_TRUE(page.playChannel(api, 5, "News", "m3u8"));
    // The programme runs from 21:00 for 90 * 60 = 5400 seconds, and the replay address carries
    // that as 90 minutes.
    const QDateTime start(QDate(2024, 3, 9), QTime(21, 0), Qt::LocalTime);
    EXPECT_TRUE(page.replay(api, 5, "News", EpgProgram("Late Show", "", start, start.addSecs(90 * 60))));
    ASSERT_EQ(opened.requests.size(), 2u);
    EXPECT_EQ(opened.requests[0]["title"], "News");
    EXPECT_TRUE(endsWith(opened.requests[0]["url"].toString(), "/live/demo/demo/5.m3u8"));
    EXPECT_TRUE(opened.requests[0]["isLive"].toBool());
    EXPECT_EQ(opened.requests[1]["title"], "News - Late Show");
    EXPECT_TRUE(opened.requests[1]["url"].toString().contains("timeshift.php"));
    EXPECT_TRUE(opened.requests[1]["url"].toString().contains("&duration=90"));
    EXPECT_FALSE(opened.requests[1]["isLive"].toBool());
}

TEST_F(BrowsePanel, SearchLoadsOnceAndAnswersTheQueryTypedMeanwhile) {
    const auto& catalogue = panel().catalogue();
    // A word taken from a movie name, in upper case: the filter folds case.
    const std::string word = catalogue.movies[3].name.substr(0, 3);
    const QString query = QString::fromStdString(word).toUpper();

    std::shared_ptr<FakeClock> timers = std::make_shared<FakeClock>();
    SearchScreenState state;
    state.setTimers(timers);
    auto loading = state.loadAll(api);
    EXPECT_TRUE(state.loading());
    state.edit(query);
    // The typing pause runs out while the catalogues are still loading, so this pass finds
    // nothing; the query must be kept and answered once they arrive.
    timers->advance(300);
    EXPECT_EQ(state.vodResults()->count(), 0);
    await(std::move(loading));
    EXPECT_TRUE(state.loaded());
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.text(), query);

    // the same results as lower-casing every name
    const std::string k = lowerText(query.toStdString());
    // A plain scan in catalogue order, capped at 20 names, serves as the reference that the
    // state's own search must match row for row.
    std::vector<QString> expected;
    for (const auto& m : catalogue.movies)
        if (lowerText(m.name).find(k) != std::string::npos && expected.size() < 20)
            expected.push_back(QString::fromStdString(m.name));
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(state.vodResults()->count(), int(expected.size()));
    for (int i = 0; i < state.vodResults()->count(); ++i)
        EXPECT_EQ(state.vodResults()->get(i)["name"].toString(), expected[std::size_t(i)]);

    // Once loaded, another loadAll must not reach the panel: the server's request count stays the
    // same.
    const auto before = panel().seenRequests().size();
    await(state.loadAll(api));
    EXPECT_EQ(panel().seenRequests().size(), before);
}

TEST_F(BrowsePanel, SearchWithAFailedCatalogueHoldsNothing) {
    // One failing catalogue is enough to void the load: channels and movies are not kept either,
    // so the filter below finds nothing in all three lists.
    panel().setFault("get_series", PanelFault{.status = 500});
    std::shared_ptr<FakeClock> timers = std::make_shared<FakeClock>();
    SearchScreenState state;
    state.setTimers(timers);
    int rebuilds = 0;
    QObject::connect(&state, &SearchScreenState::changed, [&] { ++rebuilds; });
    await(state.loadAll(api));
    EXPECT_FALSE(state.loaded());
    EXPECT_FALSE(state.loading());
    EXPECT_GE(rebuilds, 2);
    state.applyFilter("a");
    EXPECT_EQ(state.channelResults()->count() + state.vodResults()->count() + state.seriesResults()->count(),
              0);
    // without a connection nothing loads
    SearchScreenState offline;
    // A null source must return without leaving the loading flag set.
    await(offline.loadAll(nullptr));
    EXPECT_FALSE(offline.loading());
}
