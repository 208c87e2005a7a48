// Changing live channels inside the player: the list it was opened from, keys, number entry,
// the banner and loading each channel into the same player.
#include "player_fakes.h"

#include "models/channel.h"
#include "providers/list_models.h"
#include "screens/channel_ring.h"
#include "screens/guide_grid_model.h"
#include "screens/page_actions.h"
#include "screens/search_screen_state.h"
#include "services/panel_source.h"
#include "services/xtream_api.h"

#include <gtest/gtest.h>

namespace {

using K = PlayerController::KeyEventKind;

std::vector<LiveChannel> catalogue() {
    // Numbers as panels give them: out of order, one missing (0), and 1, 10, 100 sharing a prefix.
    return {{101, "BBC One", "http://img/bbc1.png", 1, true},
            {102, "BBC Two", "", 2, false},
            {110, "Film4", "", 10, false},
            {111, "Sky News", "", 100, false},
            {120, "No Number", "", 0, false},
            {130, "ITV", "", 3, false}};
}

std::vector<RingChannel> ring() {
    std::vector<RingChannel> channels;
    for (const auto& c : catalogue())
        channels.push_back({c.streamId(), c.name(), c.streamIcon(), c.num(),
                            "http://panel/live/u/p/" + std::to_string(c.streamId()) + ".ts"});
    return channels;
}

// A live page opened on `index` of the ring above.
std::unique_ptr<PlayerController> openLive(PlayerPage& env, int index = 0) {
    const auto channels = ring();
    auto page = std::make_unique<PlayerController>(channels[size_t(index)].name, channels[size_t(index)].url,
                                                   true, std::vector<SubtitleTrack>{}, env.environment());
    page->setChannels(channels, index);
    page->open();
    env.player().reportPlaying(0, 0);
    return page;
}

// The arguments of every player request of a page.
struct Requests {
    std::vector<QVariantMap> list;
    explicit Requests(PageActions* actions) {
        QObject::connect(actions, &PageActions::playerRequested, actions,
                         [this](const QVariantMap& args) { list.push_back(args); });
    }
};

std::string urlOf(long long streamId) {
    return "http://panel/live/u/p/" + std::to_string(streamId) + ".ts";
}

} // namespace

// Every kind of list a page plays from gives the player the same ring, in the page's order, with
// the tapped channel's place, and the player moves through it with wrapping.
TEST(ChannelRing, OrderAndWrappingFromEachKindOfList) {
    SourcePtr api = std::make_shared<PanelSource>(
        std::make_shared<XtreamApi>(XtreamServer("demo", "http://panel", "u", "p")));
    const auto channels = catalogue();

    ChannelListModel category;
    category.setList(makeSharedList(std::vector<LiveChannel>(channels)));
    GuideGridModel guideRows;
    guideRows.setChannels(channels);
    SearchScreenState search;
    search.setCatalogues(std::make_shared<const SearchCatalogues>(SearchCatalogues::build(channels, {}, {})));
    search.applyFilter(QStringLiteral("bbc")); // BBC One, BBC Two
    QVariantList maps;
    for (const auto& c : channels)
        maps.push_back(QVariantMap{{"streamId", c.streamId()},
                                   {"name", QString::fromStdString(c.name())},
                                   {"logo", QString::fromStdString(c.streamIcon())},
                                   {"number", c.num()}});

    struct Case {
        const char* list;
        QVariant channels;
        long long tapped;
        std::vector<long long> order;
        int index;
    };
    const std::vector<long long> all = {101, 102, 110, 111, 120, 130};
    const Case cases[] = {
        {"category", QVariant::fromValue<QObject*>(&category), 111, all, 3},
        {"guide rows (also the favourites)", QVariant::fromValue<QObject*>(&guideRows), 130, all, 5},
        {"search results", QVariant::fromValue<QObject*>(search.channelResults()), 102, {101, 102}, 1},
        {"list of maps", maps, 101, all, 0},
    };
    for (const auto& c : cases) {
        PageActions actions;
        Requests requested(&actions);
        actions.playChannelIn(QVariant::fromValue(api), c.channels, c.tapped, QStringLiteral("ts"));
        ASSERT_EQ(requested.list.size(), 1u) << c.list;
        const QVariantMap args = requested.list.front();
        EXPECT_TRUE(args.value("isLive").toBool()) << c.list;
        EXPECT_EQ(args.value("url").toString().toStdString(), api->liveAddress(c.tapped, "ts")) << c.list;

        PlayerPage env;
        PlayerController page;
        page.setTitle(args.value("title").toString());
        page.setUrl(args.value("url").toString());
        page.setIsLive(true);
        page.setChannelList(args.value("channels").toList());
        page.setChannelIndex(args.value("channelIndex").toInt());
        ASSERT_EQ(page.playingIndex(), c.index) << c.list;
        std::vector<long long> order;
        for (const auto& channel : page.ring().channels()) {
            order.push_back(channel.streamId);
            EXPECT_EQ(channel.url, api->liveAddress(channel.streamId, "ts")) << c.list;
        }
        EXPECT_EQ(order, c.order) << c.list;
        // Both directions wrap at the ends.
        const ChannelRing& r = page.ring();
        EXPECT_EQ(r.step(r.size() - 1, 1), 0) << c.list;
        EXPECT_EQ(r.step(0, -1), r.size() - 1) << c.list;
    }
    // The guide's rows keep their logo and number under the guide's own role names.
    const auto fromGuide = ringChannelsFrom(QVariant::fromValue<QObject*>(&guideRows), urlOf);
    EXPECT_EQ(fromGuide.front().logo, "http://img/bbc1.png");
    EXPECT_EQ(fromGuide[3].num, 100);

    // A stream that is not in the list opens nothing.
    PageActions actions;
    Requests requested(&actions);
    actions.playChannelIn(QVariant::fromValue(api), QVariant::fromValue<QObject*>(&category), 999,
                          QStringLiteral("ts"));
    EXPECT_TRUE(requested.list.empty());
}

TEST(ChannelZap, UpAndDownLoadIntoTheSamePlayerAndWrap) {
    PlayerPage env;
    auto page = openLive(env, 0);
    auto& player = env.player();
    Emissions closes(page.get(), &PlayerController::closeRequested);

    const std::pair<int, int> keys[] = {{Qt::Key_PageDown, 5}, {Qt::Key_ChannelUp, 0},
                                        {Qt::Key_Plus, 1},     {Qt::Key_Minus, 0},
                                        {Qt::Key_PageUp, 1},   {Qt::Key_ChannelDown, 0}};
    std::vector<std::string> expected;
    for (const auto& [key, index] : keys) {
        EXPECT_TRUE(page->_handleRemoteKey(key, K::KeyDown));
        EXPECT_TRUE(page->_handleRemoteKey(key, K::KeyUp));
        EXPECT_EQ(page->playingIndex(), index) << key;
        EXPECT_EQ(page->title().toStdString(), ring()[size_t(index)].name);
        EXPECT_EQ(page->url().toStdString(), ring()[size_t(index)].url);
        expected.push_back(ring()[size_t(index)].url);
    }
    EXPECT_EQ(env.players.size(), 1u); // one engine for every change
    EXPECT_EQ(player.loads, expected);
    EXPECT_FALSE(player.released);
    EXPECT_EQ(closes.count, 0);
}

TEST(ChannelZap, TheScreenStaysOnThroughAChange) {
    PlayerPage env;
    std::vector<bool> seen; // outlives the page, whose closing still signals
    auto page = openLive(env, 0);
    auto& player = env.player();
    ASSERT_TRUE(page->keepScreenOn());
    player.holdLoad = true;
    QObject::connect(page.get(), &PlayerController::progressChanged, page.get(),
                     [&] { seen.push_back(page->keepScreenOn()); });
    QObject::connect(page.get(), &PlayerController::changed, page.get(),
                     [&] { seen.push_back(page->keepScreenOn()); });
    page->switchToChannel(1);
    player.reportPaused(0, 0); // the old picture stops, the new one is not there yet
    player.loadGate.open();
    player.reportPlaying(0, 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
    EXPECT_TRUE(page->keepScreenOn());
    // A failed channel lets it go; a film that is paused too.
    player.report({{}, {}, false, false, std::string("gone"), {}});
    EXPECT_FALSE(page->keepScreenOn());
}

TEST(ChannelZap, HeldKeyMovesTheBannerAndLoadsOnce) {
    PlayerPage env;
    auto page = openLive(env, 0);
    auto& player = env.player();

    // Held: every repeat moves the banner, nothing loads.
    page->_handleRemoteKey(Qt::Key_PageUp, K::KeyDown);
    EXPECT_EQ(page->bannerIndex(), 1);
    for (int i = 0; i < 3; ++i) {
        env.clock->advance(40);
        page->_handleRemoteKey(Qt::Key_PageUp, K::KeyRepeat);
    }
    EXPECT_EQ(page->bannerIndex(), 4);
    EXPECT_TRUE(page->bannerVisible());
    EXPECT_TRUE(player.loads.empty());
    EXPECT_EQ(page->playingIndex(), 0);
    // Released: only the last one loads.
    page->_handleRemoteKey(Qt::Key_PageUp, K::KeyUp);
    EXPECT_EQ(player.loads, std::vector<std::string>{urlOf(120)});
    env.clock->advance(1000);
    EXPECT_EQ(player.loads.size(), 1u);

    // Without a release (focus lost while held): 300 ms after the last key.
    page->_handleRemoteKey(Qt::Key_PageDown, K::KeyDown);
    env.clock->advance(200);
    page->_handleRemoteKey(Qt::Key_PageDown, K::KeyRepeat);
    env.clock->advance(299);
    EXPECT_EQ(player.loads.size(), 1u);
    env.clock->advance(1);
    EXPECT_EQ(player.loads, (std::vector<std::string>{urlOf(120), urlOf(110)}));
}

TEST(ChannelZap, NumberEntry) {
    struct Case {
        const char* what;
        std::string digits;
        long long waitMs; // after the last digit
        int playing;      // -1: still the first channel, nothing loaded
        std::string entryShown;
        std::string message;
    };
    const Case cases[] = {
        {"complete, nothing longer can match: plays at once", "3", 0, 5, "", ""},
        {"partial: waits for more digits", "1", 1499, -1, "1", ""},
        {"partial, then timeout: the exact match plays", "1", 1500, 0, "", ""},
        {"complete after more digits", "100", 0, 3, "", ""},
        {"leading zeros name the same channel", "003", 0, 5, "", ""},
        {"prefix of a longer number, timeout", "10", 1500, 2, "", ""},
        {"unknown number: the digits wait", "42", 1499, -1, "42", ""},
        {"unknown number, timeout: a message, nothing plays", "42", 1500, -1, "",
         "No channel 42 in this list"},
        {"channel 0 is no number", "0", 1500, -1, "", "No channel 0 in this list"},
    };
    for (const auto& c : cases) {
        PlayerPage env;
        auto page = openLive(env, 0);
        for (char d : c.digits)
            EXPECT_TRUE(page->_handleRemoteKey(Qt::Key_0 + (d - '0'), K::KeyDown)) << c.what;
        env.clock->advance(c.waitMs);
        if (c.playing < 0) {
            EXPECT_TRUE(env.player().loads.empty()) << c.what;
            EXPECT_EQ(page->playingIndex(), 0) << c.what;
        } else {
            EXPECT_EQ(page->playingIndex(), c.playing) << c.what;
            EXPECT_EQ(page->bannerIndex(), c.playing) << c.what;
            if (c.playing != 0)
                EXPECT_EQ(env.player().loads, std::vector<std::string>{ring()[size_t(c.playing)].url})
                    << c.what;
        }
        EXPECT_EQ(page->numberEntry().toStdString(), c.entryShown) << c.what;
        EXPECT_EQ(page->channelMessage().toStdString(), c.message) << c.what;
        // The message goes by itself (2 s after it showed).
        env.clock->advance(3500);
        EXPECT_EQ(page->channelMessage().toStdString(), "") << c.what;
    }
}

TEST(ChannelZap, PreviousChannelSwapsBackAndForth) {
    PlayerPage env;
    auto page = openLive(env, 0);
    EXPECT_TRUE(page->_handleRemoteKey(Qt::Key_P, K::KeyDown)); // nothing watched before: no change
    EXPECT_TRUE(env.player().loads.empty());
    page->_handleRemoteKey(Qt::Key_3, K::KeyDown); // ITV
    page->_handleRemoteKey(Qt::Key_P, K::KeyDown);
    EXPECT_EQ(page->playingIndex(), 0);
    page->_handleRemoteKey(Qt::Key_P, K::KeyDown);
    EXPECT_EQ(page->playingIndex(), 5);
    EXPECT_EQ(env.player().loads, (std::vector<std::string>{urlOf(130), urlOf(101), urlOf(130)}));
}

TEST(ChannelZap, HistoryPerChannelAndNoPosition) {
    PlayerPage env;
    auto page = openLive(env, 0);
    page->switchToChannel(2);
    env.player().reportPlaying(5000, 0);
    page->switchToChannel(4);
    env.clock->advance(30000);
    page->close();
    std::vector<std::string> names;
    for (const auto& entry : env.store->history) {
        names.push_back(entry.name);
        EXPECT_TRUE(entry.isLive);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BBC One", "Film4", "No Number"}));
    EXPECT_EQ(env.store->history.back().url, urlOf(120));
    EXPECT_TRUE(env.store->updates.empty()); // live: no position, neither at ticks nor at close
}

TEST(ChannelZap, ErrorPanelNamesTheChannelAndChannelUpStillWorks) {
    PlayerPage env;
    auto page = openLive(env, 0);
    auto& player = env.player();
    player.loadFailures[urlOf(102)] = "Exception: loading failed";
    page->_handleRemoteKey(Qt::Key_PageUp, K::KeyDown);
    page->_handleRemoteKey(Qt::Key_PageUp, K::KeyUp);
    ASSERT_TRUE(page->hasError());
    EXPECT_EQ(page->error().toStdString(), "Playback failed: \"BBC Two\": loading failed");
    EXPECT_FALSE(page->showLoadingIndicator());

    // The error panel's Down focuses its buttons; channel up moves on from there.
    Emissions focus(page.get(), &PlayerController::focusControlsRequested);
    page->_handleRemoteKey(Qt::Key_Down, K::KeyDown);
    EXPECT_EQ(focus.count, 1);
    page->_handleRemoteKey(Qt::Key_ChannelUp, K::KeyDown);
    page->_handleRemoteKey(Qt::Key_ChannelUp, K::KeyUp);
    EXPECT_FALSE(page->hasError());
    EXPECT_TRUE(page->isLoading());
    EXPECT_EQ(page->title().toStdString(), "Film4");
    player.reportPlaying(0, 0);
    EXPECT_FALSE(page->isLoading());

    // An error reported while playing names the channel playing then.
    player.report({{}, {}, false, false, std::string("stream ended"), {}});
    EXPECT_EQ(page->error().toStdString(), "Playback error: \"Film4\": stream ended");
    // Choosing the failed channel again opens it again.
    page->switchToChannel(2);
    EXPECT_FALSE(page->hasError());
    EXPECT_EQ(player.loads.back(), urlOf(110));
}

TEST(ChannelZap, ChangesBeforeTheFirstStartRestartTheEngine) {
    PlayerPage env;
    env.prepare = [](FakePlayer& p) { p.holdInit = true; };
    const auto channels = ring();
    auto page = std::make_unique<PlayerController>(channels[0].name, channels[0].url, true,
                                                   std::vector<SubtitleTrack>{}, env.environment());
    page->setChannels(channels, 0);
    page->open();
    page->switchToChannel(1);
    ASSERT_EQ(env.players.size(), 2u);
    EXPECT_TRUE(env.players[0]->released);
    EXPECT_EQ(env.players[1]->url, urlOf(102));
    env.players[0]->initGate.open(); // the first start finds itself replaced
    env.players[1]->initGate.open();
    EXPECT_EQ(env.players[1]->calls, std::vector<std::string>{"play"});
    EXPECT_TRUE(env.players[0]->calls.empty());
    // From then on, in place.
    page->switchToChannel(2);
    EXPECT_EQ(env.players.size(), 2u);
    EXPECT_EQ(env.players[1]->loads, std::vector<std::string>{urlOf(110)});
}

TEST(ChannelZap, ASupersededLoadChangesNothing) {
    PlayerPage env;
    auto page = openLive(env, 0);
    auto& player = env.player();
    player.holdLoad = true;
    player.loadFailures[urlOf(102)] = "refused";
    page->switchToChannel(1);
    page->switchToChannel(2);
    player.loadGate.open(); // both complete: the first one's failure is stale
    EXPECT_FALSE(page->hasError());
    EXPECT_EQ(page->title().toStdString(), "Film4");
}

TEST(ChannelZap, BannerListAndKeysOfTheOverlay) {
    PlayerPage env;
    auto page = openLive(env, 2);
    // The opening shows the banner too.
    EXPECT_TRUE(page->bannerVisible());
    env.clock->advance(4000);
    EXPECT_FALSE(page->bannerVisible());
    page->_handleRemoteKey(Qt::Key_Info, K::KeyDown);
    EXPECT_TRUE(page->bannerVisible());
    EXPECT_EQ(page->bannerChannel().value("name").toString(), "Film4");
    EXPECT_EQ(page->bannerChannel().value("num").toLongLong(), 10);
    env.clock->advance(3999);
    EXPECT_TRUE(page->bannerVisible());
    env.clock->advance(1);
    EXPECT_FALSE(page->bannerVisible());

    EXPECT_TRUE(page->_handleRemoteKey(Qt::Key_L, K::KeyDown));
    EXPECT_TRUE(page->channelListVisible());
    page->switchToChannel(0);
    EXPECT_FALSE(page->channelListVisible());
    EXPECT_TRUE(page->_handleRemoteKey(Qt::Key_Menu, K::KeyDown));
    EXPECT_TRUE(page->channelListVisible());
    page->closeChannelList();
    EXPECT_FALSE(page->channelListVisible());

    // Z cycles the aspect; Down with the controls shown focuses their buttons and keeps them.
    page->_handleRemoteKey(Qt::Key_Z, K::KeyDown);
    EXPECT_EQ(page->aspectMode(), AspectMode::fill);
    page->_handleRemoteKey(Qt::Key_Zoom, K::KeyDown);
    EXPECT_EQ(page->aspectMode(), AspectMode::sixteenNine);
    Emissions focus(page.get(), &PlayerController::focusControlsRequested);
    ASSERT_TRUE(page->showControls());
    page->_handleRemoteKey(Qt::Key_Down, K::KeyDown);
    EXPECT_EQ(focus.count, 1);
    EXPECT_TRUE(page->showControls());
    page->_handleRemoteKey(Qt::Key_Up, K::KeyDown);
    EXPECT_FALSE(page->showControls());
    page->_handleRemoteKey(Qt::Key_Down, K::KeyDown);
    EXPECT_TRUE(page->showControls());
    EXPECT_EQ(focus.count, 1);
}

TEST(ChannelZap, ChannelKeysOnlyForALiveList) {
    // A film, and a live channel opened without a list: the channel keys pass on.
    PlayerPage env;
    auto movie = env.open();
    auto live = env.open("http://panel/live/u/p/1.ts", true);
    for (PlayerController* page : {movie.get(), live.get()})
        for (int key : {Qt::Key_PageUp, Qt::Key_ChannelDown, Qt::Key_Plus, Qt::Key_5, Qt::Key_P, Qt::Key_L})
            EXPECT_FALSE(page->_handleRemoteKey(key, K::KeyDown)) << key;
    // Info on a film brings the controls back.
    movie->_toggleControls();
    EXPECT_TRUE(movie->_handleRemoteKey(Qt::Key_I, K::KeyDown));
    EXPECT_TRUE(movie->showControls());
    // S opens the picker only when there is something to choose.
    EXPECT_FALSE(movie->_handleRemoteKey(Qt::Key_S, K::KeyDown));
    auto withSubtitles =
        env.open("http://panel/movie/u/p/2.mp4", false, {SubtitleTrack("en", "http://s/en.srt")});
    Emissions picker(withSubtitles.get(), &PlayerController::subtitlePickerRequested);
    EXPECT_TRUE(withSubtitles->_handleRemoteKey(Qt::Key_Subtitle, K::KeyDown));
    EXPECT_TRUE(withSubtitles->_handleRemoteKey(Qt::Key_AudioCycleTrack, K::KeyDown));
    EXPECT_EQ(picker.count, 2);
}

TEST(ChannelSchedule, NowAndNextFromUnorderedProgrammes) {
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const auto at = [&](int minutes) { return t0.addSecs(minutes * 60); };
    const std::vector<ScheduleEntry> programmes = {
        {"Late", at(120), at(180)}, {"News", at(0), at(60)}, {"Film", at(60), at(120)}};
    auto s = scheduleFrom(programmes, at(15));
    ASSERT_TRUE(s.now && s.next);
    EXPECT_EQ(s.now->title, "News");
    EXPECT_EQ(s.next->title, "Film");
    EXPECT_DOUBLE_EQ(s.toVariant(at(15)).value("nowProgress").toDouble(), 0.25);
    // At a boundary the later programme is on.
    s = scheduleFrom(programmes, at(60));
    EXPECT_EQ(s.now->title, "Film");
    EXPECT_EQ(s.next->title, "Late");
    // Nothing on: no now, the next one still shows.
    s = scheduleFrom(programmes, at(-30));
    EXPECT_FALSE(s.now);
    EXPECT_EQ(s.next->title, "News");
    EXPECT_FALSE(s.toVariant(at(-30)).contains("nowTitle"));
    EXPECT_FALSE(scheduleFrom({}, at(0)).next);
}

// The guide opened from the player plays in it: a channel of the page's own list moves there (the
// list below can follow), another one brings the guide's rows as the page's list.
TEST(ChannelZap, ChannelFromTheGuidePlaysInTheSamePage) {
    PlayerPage env;
    auto page = openLive(env, 0);
    auto& player = env.player();
    const auto variants = [](const std::vector<RingChannel>& channels) {
        QVariantList list;
        for (const auto& c : channels)
            list.push_back(c.toVariant());
        return list;
    };
    // The guide's rows in another order: ITV is in the page's list at 5.
    std::vector<RingChannel> rows = {ring()[5], ring()[1]};
    EXPECT_TRUE(page->playChannelOf(variants(rows), 0));
    EXPECT_EQ(page->playingIndex(), 5);
    EXPECT_EQ(page->ring().size(), 6);
    EXPECT_EQ(player.loads, std::vector<std::string>{urlOf(130)});

    // A channel the page's list does not hold: the rows become the list.
    const RingChannel other{900, "Guide Only", "", 9, "http://panel/live/u/p/900.ts"};
    rows = {ring()[1], other};
    EXPECT_TRUE(page->playChannelOf(variants(rows), 1));
    EXPECT_EQ(page->ring().size(), 2);
    EXPECT_EQ(page->playingIndex(), 1);
    EXPECT_EQ(page->title().toStdString(), "Guide Only");
    EXPECT_EQ(player.loads.back(), "http://panel/live/u/p/900.ts");
    EXPECT_EQ(page->previousIndex(), -1); // the previous channel was of the other list
    page->_handleRemoteKey(Qt::Key_PageUp, K::KeyDown);
    page->_handleRemoteKey(Qt::Key_PageUp, K::KeyUp);
    EXPECT_EQ(player.loads.back(), urlOf(102)); // channel up moves through the new list

    // Out of range, or a page that plays a film: nothing changes.
    EXPECT_FALSE(page->playChannelOf(variants(rows), 2));
    PlayerPage filmEnv;
    auto film = filmEnv.open("http://panel/movie/u/p/1.mkv", false);
    EXPECT_FALSE(film->playChannelOf(variants(rows), 0));
    EXPECT_TRUE(filmEnv.player().loads.empty());
}

// The guide opened from a live player: the guide key asks for it when the page can push one, and
// what the guide chooses plays here, after which leaving returns to the guide.
TEST(ChannelZap, GuideKeyAndWhatTheGuideChoosesPlayHere) {
    PlayerPage env;
    auto page = openLive(env, 0);
    Emissions guide(page.get(), &PlayerController::guideRequested);
    EXPECT_FALSE(page->_handleRemoteKey(Qt::Key_G, K::KeyDown)); // no navigation to push it on
    page->setGuideAvailable(true);
    EXPECT_TRUE(page->_handleRemoteKey(Qt::Key_G, K::KeyDown));
    EXPECT_TRUE(page->_handleRemoteKey(Qt::Key_Guide, K::KeyDown));
    EXPECT_EQ(guide.count, 2);

    QVariantList rows;
    for (const auto& c : ring())
        rows.push_back(c.toVariant());
    EXPECT_FALSE(page->returnsToGuide());
    // A film or a past programme is for a page of its own.
    EXPECT_FALSE(page->playFromGuide({{"isLive", false}, {"url", "http://panel/movie/u/p/1.mp4"}}));
    EXPECT_FALSE(page->playFromGuide({{"isLive", true}, {"channels", rows}, {"channelIndex", -1}}));
    EXPECT_FALSE(page->returnsToGuide());
    EXPECT_TRUE(page->playFromGuide({{"isLive", true}, {"channels", rows}, {"channelIndex", 2}}));
    EXPECT_EQ(page->playingIndex(), 2);
    EXPECT_TRUE(page->returnsToGuide());
    // A channel without a list plays as a list of one.
    EXPECT_TRUE(
        page->playFromGuide({{"isLive", true}, {"title", "Alone"}, {"url", "http://panel/live/u/p/77.ts"}}));
    EXPECT_EQ(page->title().toStdString(), "Alone");
    EXPECT_EQ(page->ring().size(), 1);

    PlayerPage filmEnv;
    auto film = filmEnv.open();
    filmEnv.clock->advance(0);
    film->setGuideAvailable(true);
    EXPECT_FALSE(film->_handleRemoteKey(Qt::Key_G, K::KeyDown));
    EXPECT_FALSE(film->playFromGuide({{"isLive", true}, {"channels", rows}, {"channelIndex", 1}}));
}

// The banner's channel's short guide is asked for once per channel, however often it shows.
TEST(ChannelZap, TheGuideOfAChannelIsAskedForOnce) {
    PlayerPage env;
    auto page = openLive(env, 0);
    EXPECT_EQ(env.guidesAsked, std::vector<long long>{101});
    for (int i = 0; i < 3; ++i) {
        page->_handleRemoteKey(Qt::Key_PageUp, K::KeyDown);
        page->_handleRemoteKey(Qt::Key_PageUp, K::KeyUp);
        page->_handleRemoteKey(Qt::Key_PageDown, K::KeyDown);
        page->_handleRemoteKey(Qt::Key_PageDown, K::KeyUp);
        page->showInfo();
        env.clock->advance(5000);
    }
    EXPECT_EQ(env.guidesAsked, (std::vector<long long>{101, 102}));
}
