// Real libmpv, headless (vo=null, ao=null), against the demo panel's generated streams.
#include "player_fakes.h"
#include "support/run_until.h"
#include "support/test_panel.h"

#include "build_tree.h"
#include "core/errors.h"
#include "core/protected_stream.h"
#include "panel_server.h"
#include "player/mpv_video_player.h"
#include "player/subtitles.h"
#include "services/http.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace {

// libmpv refuses to start unless numbers are read in the C locale; the application object has
// set the locale from the environment.
class CNumericLocale : public ::testing::Environment {
public:
    // Google Test calls this once, inside RUN_ALL_TESTS and before the first test. Only the
    // numeric category changes, so the other parts of the locale stay as the application object
    // set them.
    void SetUp() override { std::setlocale(LC_NUMERIC, "C"); }
};
// The initializer registers the environment before main runs, which is why it sits at namespace
// scope. Google Test owns the object from then on, so nothing here may delete it.
const auto* const localeEnvironment = ::testing::AddGlobalTestEnvironment(new CNumericLocale);

// Runs the event loop until the condition holds (mpv and the server work on their own threads).
class MpvPlayback : public ::testing::Test {
protected:
    // One server is shared by the whole suite, so a fault set on it outlives the test that set it.
    // Tests that count requests must compare with an earlier count, not with zero.
    static void SetUpTestSuite() {
        server = new PanelServer(withDemoStreams({.channels = 20, .movies = 40, .series = 5}));
    }
    // Setting the pointer to null after the delete keeps a stale address from being used if the
    // suite is set up again, as with repeated runs.
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // A skip here also skips the test body, so the tests may count on media being there. Clearing
    // the faults covers a test that left early through a failed ASSERT and never reached its own
    // cleanup.
    void SetUp() override {
        if (!server->mediaReady())
            GTEST_SKIP() << "the demo streams could not be made: " << server->mediaFailure();
        server->clearFaults();
    }

    // A page with the real player and real timers; only the history is a fake.
    std::unique_ptr<PlayerController> open(const std::string& url, bool isLive) {
        PlayerEnvironment env;
        env.createPlayer = mpvVideoPlayerFactory(MpvOptions("null", "null"));
        // The page shares this store with the fixture: a test can put a position in before opening
        // and read the updates after closing.
        env.store = store;
        env.timers = qtTimerSource();
        // No separate subtitle files are given to these pages, so an empty cue list is enough. The
        // coroutine lambda captures nothing and therefore depends on no closure staying alive.
        env.fetchSubtitle = [](std::string) -> QCoro::Task<std::vector<SubtitleCue>> { co_return {}; };
        auto page =
            std::make_unique<PlayerController>("Test", url, isLive, std::vector<SubtitleTrack>{}, env);
        // The page is returned while it is still opening. Callers have to run the event loop until
        // it plays or fails before they look at its state.
        page->open();
        return page;
    }
    std::string stream(const std::string& path) const { return server->baseUrl() + path; }

    static PanelServer* server;
    // Each test gets its own fixture object and so an empty store, unlike the static server above.
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
};
PanelServer* MpvPlayback::server = nullptr;

// All three conditions are needed: a page can be past loading without having shown that time
// moves. The comparison is strict, so with 0 a page still standing at the very start does not
// count.
bool playingPast(const PlayerController& page, double ms) {
    return !page.isLoading() && page.isPlaying() && page.positionMs() > ms;
}

} // namespace

TEST_F(MpvPlayback, LiveTsAndHlsPlayWithTheUserAgentOnEveryRequest) {
    const long long id = server->catalogue().channels.front().streamId;
    for (const std::string ext : {"ts", "m3u8"}) {
        // The count is taken before opening, so requests from the round before cannot satisfy the
        // check at the end of this one.
        const std::size_t before = server->seenRequests().size();
        auto page = open(stream("/live/demo/demo/" + std::to_string(id) + "." + ext), true);
        const double start = 0;
        // An error ends the wait too, so a broken stream is reported with its message by the next
        // assertion instead of as a bare timeout.
        ASSERT_TRUE(runUntil([&] { return page->hasError() || playingPast(*page, start); })) << ext;
        ASSERT_FALSE(page->hasError()) << page->error().toStdString();
        const double first = page->positionMs();
        EXPECT_TRUE(runUntil([&] { return page->positionMs() > first + 500; })) << ext << ": frames advance";
        page->close();
        EXPECT_GT(server->seenRequests().size(), before);
    }
    // Every request the player made: the TS stream, the playlist and each HLS segment.
    std::vector<std::string> agents;
    // Each prefix must have been seen at least once; with an empty list the loop over the agents
    // would pass without checking anything.
    for (const char* prefix : {"/live/", "/hls/"}) {
        const auto seen = server->seenUserAgents(prefix);
        EXPECT_FALSE(seen.empty()) << prefix;
        agents.insert(agents.end(), seen.begin(), seen.end());
    }
    for (const auto& agent : agents)
        EXPECT_EQ(agent, "OrvPlayer/1.0");
    EXPECT_TRUE(store->updates.empty()); // live streams store no position
}

// Whose media the panel served last: the stream id in "/live/U/P/ID.ext" or "/hls/U/P/ID/...".
std::string lastStreamRequested(const PanelServer& panel) {
    // The search goes from the newest request backwards and skips requests for other paths, so a
    // later call that is not for media does not hide the stream.
    const auto seen = panel.seenRequests();
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        for (const std::string prefix : {"/live/demo/demo/", "/hls/demo/demo/"})
            if (it->rfind(prefix, 0) == 0) {
                // From "/live/demo/demo/101.ts" this leaves "101.ts", cut at the dot to "101";
                // from "/hls/demo/demo/101/x.ts" the cut is at the slash and gives "101" as well.
                // With none of the three characters the whole rest is returned.
                const std::string rest = it->substr(prefix.size());
                return rest.substr(0, rest.find_first_of("./?"));
            }
    }
    // An empty string equals no stream id, so a comparison with an expected id fails when nothing
    // was requested.
    return {};
}

TEST_F(MpvPlayback, ThreeChannelChangesInARowEachPlayTheNewChannelInTheSamePlayer) {
    const auto& channels = server->catalogue().channels;
    // The channel the page starts on and three changes take four entries; the indexing below
    // relies on this.
    ASSERT_GE(channels.size(), 4u);
    for (const std::string ext : {"ts", "m3u8"}) {
        std::vector<RingChannel> ring;
        for (size_t i = 0; i < 4; ++i)
            ring.push_back({channels[i].streamId, channels[i].name, "", channels[i].num,
                            stream("/live/demo/demo/" + std::to_string(channels[i].streamId) + "." + ext)});
        PlayerEnvironment env;
        env.createPlayer = mpvVideoPlayerFactory(MpvOptions("null", "null"));
        env.store = store;
        env.timers = qtTimerSource();
        auto page = std::make_unique<PlayerController>(ring[0].name, ring[0].url, true,
                                                       std::vector<SubtitleTrack>{}, env);
        // The list is set before opening, and index 0 has to match the name and address given to
        // the constructor, or the first step would start from the wrong place.
        page->setChannels(ring, 0);
        page->open();
        ASSERT_TRUE(runUntil([&] { return page->hasError() || playingPast(*page, 0); })) << ext;
        ASSERT_FALSE(page->hasError()) << page->error().toStdString();
        const auto engine = page->videoPlayer();
        for (int change = 1; change <= 3; ++change) {
            using K = PlayerController::KeyEventKind;
            page->_handleRemoteKey(Qt::Key_ChannelUp, K::KeyDown);
            page->_handleRemoteKey(Qt::Key_ChannelUp, K::KeyUp);
            // Loading must show at once after the key press. If the page still counted as playing
            // the old channel, the wait below would end immediately and the checks would look at
            // that old channel.
            EXPECT_TRUE(page->isLoading()) << ext << change;
            ASSERT_TRUE(runUntil([&] { return page->hasError() || playingPast(*page, 0); })) << ext << change;
            ASSERT_FALSE(page->hasError()) << page->error().toStdString();
            const double first = page->positionMs();
            EXPECT_TRUE(runUntil([&] { return page->positionMs() > first + 300; })) << ext << change;
            // Each press moves one entry forward, so after change 2 the panel must have served
            // ring[2] last. This proves the media changed, not just the title.
            EXPECT_EQ(lastStreamRequested(*server), std::to_string(ring[size_t(change)].streamId))
                << ext << change;
            EXPECT_EQ(page->title().toStdString(), ring[size_t(change)].name);
            EXPECT_EQ(page->videoPlayer(), engine) << "the same player loads every channel";
        }
        page->close();
    }
    for (const char* prefix : {"/live/", "/hls/"})
        for (const auto& agent : server->seenUserAgents(prefix))
            EXPECT_EQ(agent, "OrvPlayer/1.0") << prefix;
}

TEST_F(MpvPlayback, MovieResumesAtTheStoredPositionAndStoresItAtClose) {
    const auto& movie = server->catalogue().movies.front();
    const std::string url = stream("/movie/demo/demo/" + std::to_string(movie.streamId) + "." +
                                   movie.containerExtension.value_or("mp4"));
    // Positions are keyed by the stream's full address and held in milliseconds, so this is one
    // minute in.
    store->positions[url] = 60000;
    auto page = open(url, false);
    ASSERT_TRUE(runUntil([&] { return page->hasError() || playingPast(*page, 0); }));
    ASSERT_FALSE(page->hasError()) << page->error().toStdString();
    // The window leaves a second below the stored position and ten above it, as playback runs on
    // before the check is made. A start from the beginning would fall far below it.
    EXPECT_GE(page->positionMs(), 59000);
    EXPECT_LT(page->positionMs(), 70000);
    EXPECT_GE(page->durationMs(), 170000); // a few minutes, known once open
    EXPECT_EQ(store->history.size(), 1u);

    // Pausing first makes the position stand still, so the value read here can be compared with
    // the one stored at close.
    page->_playOrPause();
    ASSERT_TRUE(runUntil([&] { return !page->isPlaying(); }));
    const double paused = page->positionMs();
    page->close();
    ASSERT_FALSE(store->updates.empty());
    EXPECT_EQ(store->updates.back().first, url);
    EXPECT_NEAR(double(store->updates.back().second), paused, 1000);
}

TEST_F(MpvPlayback, MissingStreamOrRefusedAnswerShowsTheErrorAndRetryWorks) {
    // The error names the side that failed: no stream at the address, or no server answering.
    auto page = open(stream("/movie/demo/demo/42.mp4"), false);
    ASSERT_TRUE(runUntil([&] { return page->hasError(); }));
    EXPECT_EQ(page->error().toStdString(),
              "Playback failed: \"Test\": The channel's stream was not found (404)");
    EXPECT_FALSE(page->isLoading());
    {
        // A port nothing listens on, as a stopped panel leaves it.
        QTcpServer closed;
        // Without a port argument the system picks a free one. It has to be read before close(),
        // since a server that is not listening reports port 0.
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        auto stopped = open("http://127.0.0.1:" + std::to_string(port) + "/live/demo/demo/1.ts", true);
        ASSERT_TRUE(runUntil([&] { return stopped->hasError(); }));
        EXPECT_EQ(stopped->error().toStdString(), "Playback failed: \"Test\": The server did not answer");
    }

    // The film asked for next does exist, so this 404 comes from the fault alone and must read the
    // same as a truly missing stream.
    server->setFault("stream", PanelFault{404});
    const auto& movie = server->catalogue().movies.front();
    auto refused = open(stream("/movie/demo/demo/" + std::to_string(movie.streamId) + ".mp4"), false);
    ASSERT_TRUE(runUntil([&] { return refused->hasError(); }));
    EXPECT_EQ(refused->error().toStdString(),
              "Playback failed: \"Test\": The channel's stream was not found (404)");

    server->clearFaults();
    refused->_retry();
    // The old error has to be gone as soon as the retry starts; otherwise the wait below would end
    // on it at once.
    EXPECT_FALSE(refused->hasError());
    ASSERT_TRUE(runUntil([&] { return refused->hasError() || playingPast(*refused, 0); }));
    EXPECT_FALSE(refused->hasError());
}

// A source marks a stream that needs a licence; the player says so instead of trying it.
TEST(MpvRelease, AProtectedStreamIsRefusedWithItsReason) {
    auto player = std::make_shared<MpvVideoPlayer>(protectedStreamAddress, RequestHeaders{},
                                                   MpvOptions("null", "null"));
    std::optional<std::string> failure;
    // The lambda captures nothing and takes all it needs as parameters, because the closure is
    // gone after this statement while the coroutine may still be suspended. The player is passed
    // by value, so the coroutine keeps it alive; the result is written through a reference to the
    // local above.
    [](std::shared_ptr<MpvVideoPlayer> player, std::optional<std::string>& failure) -> QCoro::Task<void> {
        try {
            co_await player->initialize();
        } catch (...) {
            failure = errorText(std::current_exception());
        }
    }(player, failure);
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(failure, std::string("Exception: ") + protectedStreamMessage);
    player->release();
}

// The video item announces its renderer from a queued call, which can arrive just after the page
// has released the player (Escape right after the page opened), or just before the release.
// Either way the opening waits for one outcome: a second wakeup must not reach a wait that is
// already over.
TEST(MpvRelease, ReleaseAndRendererTogetherEndTheOpeningOnce) {
    for (const bool rendererFirst : {false, true}) {
        MpvOptions options("null", "null");
        options.waitForRenderer = true;
        auto player = std::make_shared<MpvVideoPlayer>("http://127.0.0.1:9/movie/demo/demo/1.mp4",
                                                       RequestHeaders{}, options);
        std::optional<std::string> failure;
        // Set on both ways out, so an opening that wrongly succeeds ends the wait as well and is
        // then caught by the comparison of the failure text.
        bool finished = false;
        [](std::shared_ptr<MpvVideoPlayer> player, std::optional<std::string>& failure,
           bool& finished) -> QCoro::Task<void> {
            try {
                co_await player->initialize();
            } catch (...) {
                failure = errorText(std::current_exception());
            }
            finished = true;
        }(player, failure, finished);
        if (rendererFirst)
            player->rendererReady();
        // The release is made in both rounds, with the renderer's call just before or just after
        // it and no event loop run here in between. Both orders must end with the same failure.
        player->release();
        if (!rendererFirst)
            player->rendererReady();
        ASSERT_TRUE(runUntil([&] { return finished; })) << rendererFirst;
        EXPECT_EQ(failure, "Exception: The video player was released") << rendererFirst;
        // Whatever is still queued for the player runs while it is alive.
        QCoreApplication::sendPostedEvents();
        // A second wakeup still in the queue would run here, where it shows up in this test and
        // not in a later one.
        QCoreApplication::processEvents();
        EXPECT_EQ(player->handle(), nullptr);
    }
}

TEST_F(MpvPlayback, SubtitleFilesDownloadWithTheirCharset) {
    const MovieRecord* movie = nullptr;
    // Takes the first film that lists subtitles; the loop goes on but leaves the pointer alone
    // once it is set.
    for (const auto& m : server->catalogue().movies)
        if (!m.infoSubtitles.empty() && !movie)
            movie = &m;
    ASSERT_TRUE(movie);
    HttpClient http;
    const std::string url = server->absolute(movie->infoSubtitles.front().path);
    const auto cues = await(downloadSubtitleCues(http, url));
    ASSERT_FALSE(cues.empty());
    // The bytes are "Café" in UTF-8, so finding them shows that the cue text arrives as UTF-8 with
    // its accents intact.
    bool accented = false;
    for (const auto& cue : cues)
        accented = accented || cue.text.find("Caf\xc3\xa9") != std::string::npos;
    EXPECT_TRUE(accented);

    // Latin-1 without a declared charset reads as Latin-1; a 404 and a local file fail.
    const auto fails = [&](const std::string& address) {
        // The address is copied into the coroutine. Only an OrvException counts as a failed
        // download; another type would escape through await.
        return await([](HttpClient& http, std::string address) -> QCoro::Task<bool> {
            try {
                co_await downloadSubtitleCues(http, address);
            } catch (const OrvException&) {
                co_return true;
            }
            co_return false;
        }(http, address));
    };
    server->setFault("subtitle", PanelFault{200, 0, PanelFault::Body::Latin1NoCharset});
    const auto latin = await(downloadSubtitleCues(http, url));
    // The count is asserted first because front() needs a cue. Equal text then shows that both
    // encodings end as the same UTF-8.
    ASSERT_EQ(latin.size(), cues.size());
    EXPECT_EQ(latin.front().text, cues.front().text);
    server->setFault("subtitle", PanelFault{404});
    EXPECT_TRUE(fails(url));
    server->clearFaults();
    // The faults are cleared before this, so the failure comes from the address itself. The last
    // check shows that the same helper reports success for a good address.
    EXPECT_TRUE(fails("file:///etc/passwd"));
    EXPECT_FALSE(fails(url));
}

namespace {
// Gives the labels in list order with "*" after each selected one, so a single comparison covers
// names, order and selection.
QStringList trackLabels(const QVariantList& tracks) {
    QStringList out;
    for (const auto& item : tracks)
        out.append(item.toMap().value("label").toString() +
                   (item.toMap().value("selected").toBool() ? "*" : ""));
    return out;
}
} // namespace

TEST_F(MpvPlayback, TheFilmsOwnTracksAreListedSwitchedAndRemembered) {
    const MovieRecord& film = server->catalogue().movies.at(1);
    ASSERT_TRUE(film.tracksFilm);
    auto languages = std::make_shared<FakeTrackLanguages>();
    // The first value is the audio language and the second the subtitle language; the empty one
    // leaves both embedded subtitles unselected below.
    languages->stored = {"spa", ""}; // chosen on an earlier film
    PlayerEnvironment env;
    env.createPlayer = mpvVideoPlayerFactory(MpvOptions("null", "null"));
    env.store = store;
    env.timers = qtTimerSource();
    env.fetchSubtitle = [](std::string) -> QCoro::Task<std::vector<SubtitleCue>> { co_return {}; };
    env.trackLanguages = languages;
    PlayerController page("Film", stream("/movie/demo/demo/" + std::to_string(film.streamId) + ".mkv"), false,
                          {}, env);
    page.open();

    // The film has two audio and two subtitle tracks. Waiting for all four keeps the label checks
    // from running on a list that is still filling.
    ASSERT_TRUE(
        runUntil([&] { return page.hasError() || (playingPast(page, 0) && page.tracks().size() == 4); }));
    ASSERT_FALSE(page.hasError()) << page.error().toStdString();
    // The stored language is picked first; the file's names are shown as it has them.
    EXPECT_EQ(trackLabels(page.audioTracks()), (QStringList{"English (eng)", "Espa\u00F1ol (spa)*"}));
    EXPECT_EQ(trackLabels(page.embeddedSubtitles()), (QStringList{"eng", "Espa\u00F1ol (spa)"}));
    EXPECT_TRUE(page.hasTrackChoices());

    // Track numbers start at 1 within each kind: audio 1 is English, and subtitle 2 is the Spanish
    // one, not the second of all four tracks.
    page.selectAudioTrack(1);
    page.selectEmbeddedSubtitle(2);
    // The selection is polled because it changes only while the event loop runs, after the calls
    // above have returned.
    EXPECT_TRUE(runUntil([&] {
        return trackLabels(page.audioTracks()) == QStringList{"English (eng)*", "Espa\u00F1ol (spa)"} &&
               trackLabels(page.embeddedSubtitles()) == QStringList{"eng", "Espa\u00F1ol (spa)*"};
    })) << trackLabels(page.audioTracks()).join(", ").toStdString()
        << " / " << trackLabels(page.embeddedSubtitles()).join(", ").toStdString();
    EXPECT_TRUE(page.subtitlesOn());
    EXPECT_EQ(languages->stored.audio, "eng");
    EXPECT_EQ(languages->stored.subtitle, "spa");

    page.switchSubtitlesOff();
    EXPECT_TRUE(runUntil([&] { return !page.subtitlesOn(); }));
    EXPECT_TRUE(playingPast(page, 0)); // switching never stopped the film
    page.close();

    // The next opening picks the remembered languages: English audio, no embedded subtitles.
    PlayerController next("Film", stream("/movie/demo/demo/" + std::to_string(film.streamId) + ".mkv"), false,
                          {}, env);
    // This page shares the language store with the first one, so the choices made there, English
    // audio and then subtitles off, decide what it selects.
    next.open();
    ASSERT_TRUE(
        runUntil([&] { return next.hasError() || (playingPast(next, 0) && next.tracks().size() == 4); }));
    EXPECT_EQ(trackLabels(next.audioTracks()), (QStringList{"English (eng)*", "Espa\u00F1ol (spa)"}));
    EXPECT_FALSE(next.subtitlesOn());
    next.close();
}
