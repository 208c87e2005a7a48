/*
 * Runs a PlayerController against recording fakes and checks what reaches the video player and the
 * store and what the page shows. A PlayerPage holds the fakes; stored positions, gates and prepare
 * have to be set before open(), because the start runs inside that call up to the first closed
 * gate. From there the test plays the outside world: it reports player values, advances the clock,
 * opens gates and calls the page's methods. A retry creates a new player, so env.player() means a
 * different object afterwards.
 */
#include "player_fakes.h"

#include <gtest/gtest.h>

namespace {
// Counts the emissions of one signal.
const std::string movie = "http://panel/movie/u/p/1.mp4";
const std::string channel = "http://panel/live/u/p/7.ts";
} // namespace

// The limit is exclusive: a stored 5000 ms starts from the beginning, 5001 seeks to 5001. The last
// case stores 600000 for a live channel and expects neither a seek nor a lookup.
TEST(PlayerLifecycle, ResumesOnlyAboveFiveSeconds) {
    struct Case {
        std::optional<long long> stored;
        bool isLive;
        std::vector<long long> seeks;
    };
    const Case cases[] = {
        {std::nullopt, false, {}}, {0, false, {}},     {5000, false, {}}, {5001, false, {5001}},
        {600000, false, {600000}}, {600000, true, {}},
    };
    for (const auto& c : cases) {
        PlayerPage env;
        const std::string url = c.isLive ? channel : movie;
        // Without a stored value the key stays absent. FakeStore answers nullopt both then and for
        // a stored 0, so the first two cases differ in the store but not in the result.
        if (c.stored)
            env.store->positions[url] = *c.stored;
        // No gate is held, so the lookup, any seek and play() are over when open() returns.
        auto page = env.open(url, c.isLive);
        EXPECT_EQ(env.player().seeks, c.seeks) << c.stored.value_or(-1);
        EXPECT_EQ(env.player().calls, std::vector<std::string>{"play"});
        EXPECT_EQ(env.store->lookups, c.isLive ? 0 : 1);
    }
}

TEST(PlayerLifecycle,
     OpeningCreatesThePlayerWithTheUserAgentAndWhetherItIsLiveAndWritesHistoryAfterTheLookup) {
    PlayerPage env;
    env.store->positions[movie] = 600000;
    // FakeStore works out its answer before it waits, so 600000 is fixed however late the gate
    // opens. Were the history written before the lookup, addToHistory would set the position to 0,
    // the answer would be nullopt and the seek expected below would not come.
    env.store->holdLookup = true;
    auto page = env.open();
    EXPECT_EQ(env.player().url, movie);
    EXPECT_EQ(env.player().headers, (RequestHeaders{{"User-Agent", "OrvPlayer/1.0"}}));
    // The field is an optional, so this also fails if setLive was not called at all.
    EXPECT_EQ(env.player().live, false);
    EXPECT_TRUE(env.store->history.empty()); // waits for the lookup, which must see the old position
    EXPECT_TRUE(env.player().calls.empty()); // and so does the start
    // Resumes the waiting coroutine inside this call, so the rest of the start is done by the next
    // line.
    env.store->lookupGate.open();
    ASSERT_EQ(env.store->history.size(), 1u);
    EXPECT_EQ(env.store->history[0].name, "Movie");
    EXPECT_FALSE(env.store->history[0].isLive);
    EXPECT_EQ(env.player().seeks, std::vector<long long>{600000});
    EXPECT_EQ(env.player().calls, std::vector<std::string>{"play"});

    // A fresh PlayerPage has its own store, so the one history entry counted below is the
    // channel's.
    PlayerPage live;
    auto livePage = live.open(channel, true);
    EXPECT_EQ(live.player().live, true);
    ASSERT_EQ(live.store->history.size(), 1u);
    EXPECT_TRUE(live.store->history[0].isLive);
}

// Follows one page through a failed start, a good retry, a stall and an error during playback. The
// wording tells the failures apart: "Playback failed" when the start throws, "Playback error" when
// a running player reports one.
TEST(PlayerLifecycle, LoadingErrorsAndRetry) {
    PlayerPage env;
    // Runs when the page creates its player, hence it is set before open().
    env.prepare = [](FakePlayer& p) { p.initFailure = "loading failed"; };
    env.store->positions[movie] = 20000;
    auto page = env.open();
    EXPECT_EQ(page->error().toStdString(), "Playback failed: \"Movie\": loading failed");
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(page->overlayVisible());
    EXPECT_FALSE(env.player().released); // kept until retry or close
    EXPECT_EQ(env.clock->activeTimers(10000), 0);

    // Read again for the next player, so the one made by the retry initialises normally.
    env.prepare = [](FakePlayer&) {};
    env.store->positions[movie] = 30000; // stored meanwhile: the retry looks it up afresh
    page->_retry();
    // The retry builds a second player instead of reusing the failed one. The old one is released
    // but stays in players, where it can still be inspected.
    ASSERT_EQ(env.players.size(), 2u);
    EXPECT_TRUE(env.players[0]->released);
    EXPECT_EQ(env.players[1]->url, movie);
    EXPECT_EQ(env.store->lookups, 2);
    EXPECT_EQ(env.players[1]->seeks, std::vector<long long>{30000});
    EXPECT_FALSE(page->hasError());
    // A completed start does not end the loading state; the first playing report, at 31000 below,
    // does.
    EXPECT_TRUE(page->isLoading());
    EXPECT_EQ(env.store->history.size(), 1u); // once per opening, not per start

    auto& p = *env.players[1];
    // The values are position, duration, playing, buffering and error text, in the order in which
    // reportPlaying fills them.
    p.report({std::chrono::milliseconds(0), {}, false, true, {}}); // buffering while loading: no change
    EXPECT_TRUE(page->isLoading());
    p.reportPlaying(31000);
    EXPECT_FALSE(page->isLoading());
    p.report({std::chrono::milliseconds(32000), {}, false, true, {}});
    EXPECT_TRUE(page->isLoading());
    // The error has to end the loading state set by the buffering report just before, or the
    // indicator would stay on together with the message.
    p.report({std::chrono::milliseconds(32000), {}, false, false, std::string("loading failed")});
    EXPECT_EQ(page->error().toStdString(), "Playback error: \"Movie\": loading failed");
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(page->showLoadingIndicator());

    // A second failing retry and a good one still leave one position timer.
    page->_retry();
    page->_retry();
    // A start needs one 10 s timer for the position and one 250 ms timer for the subtitles. If a
    // retry left its predecessor's timers running, these counts would grow and each position would
    // be written several times.
    EXPECT_EQ(env.clock->activeTimers(10000), 1);
    EXPECT_EQ(env.clock->activeTimers(250), 1);
}

// A 10 s tick stores the position current at that moment, and only while playing: 12345 and 22999
// are written, the paused 4000 is not. Closing stores once more whatever the play state, so 25000
// becomes the third entry. A live channel writes nothing by either way.
TEST(PlayerLifecycle, PositionTicksAndClose) {
    PlayerPage env;
    auto page = env.open();
    // The reference stays valid after close(), because env.players shares ownership of the player.
    auto& p = env.player();
    p.reportPaused(4000);
    env.clock->advance(30000);
    EXPECT_TRUE(env.store->updates.empty()); // paused: nothing stored
    p.reportPlaying(12345);
    env.clock->advance(10000);
    p.reportPlaying(22999);
    env.clock->advance(10000);
    EXPECT_EQ(env.store->updates,
              (std::vector<std::pair<std::string, long long>>{{movie, 12345}, {movie, 22999}}));
    p.reportPaused(25000);
    env.clock->advance(10000);
    EXPECT_EQ(env.store->updates.size(), 2u);
    page->close();
    EXPECT_EQ(env.store->updates.back(),
              (std::pair<std::string, long long>{movie, 25000})); // paused, still stored
    EXPECT_TRUE(p.released);
    EXPECT_TRUE(p.listeners.empty());
    // Six more periods without a fourth write show that the timer stopped with the page.
    env.clock->advance(60000);
    EXPECT_EQ(env.store->updates.size(), 3u);

    PlayerPage live;
    auto livePage = live.open(channel, true);
    live.player().reportPlaying(50000);
    live.clock->advance(60000);
    livePage->close();
    EXPECT_TRUE(live.store->updates.empty());
    EXPECT_TRUE(live.player().seeks.empty());
}

TEST(PlayerLifecycle, ClosingWhileTheStartIsPendingLeavesThePageAlone) {
    PlayerPage env;
    // Parks initialize() at its gate, so the page is still in the middle of its start when open()
    // returns.
    env.prepare = [](FakePlayer& p) { p.holdInit = true; };
    auto page = env.open();
    auto player = env.players[0];
    page->close();
    EXPECT_TRUE(player->released);
    // The start resumes here with its page already closed; it must neither play nor subscribe to
    // the player.
    player->initGate.open();
    EXPECT_TRUE(player->calls.empty());
    EXPECT_TRUE(player->listeners.empty());
    EXPECT_FALSE(page->hasError());

    // Destroyed before the start completes: the completion finds nothing to change.
    PlayerPage gone;
    // With both set, opening the gate leads to a throw. This takes the failure path, which would
    // otherwise write its error into a page that is gone.
    gone.prepare = [](FakePlayer& p) {
        p.holdInit = true;
        p.initFailure = "late";
    };
    auto shortLived = gone.open();
    auto pending = gone.players[0];
    // Destroys the page while its start is suspended. The player and its gate survive, because
    // gone.players and pending share them.
    shortLived.reset();
    pending->initGate.open();
    EXPECT_TRUE(pending->calls.empty());
}

// A throwing lookup is worded like a failed initialisation. The opening still enters the history,
// although that write normally waits for the lookup's answer.
TEST(PlayerLifecycle, AFailedLookupFailsTheStart) {
    PlayerPage env;
    env.store->lookupFailure = true;
    auto page = env.open();
    EXPECT_EQ(page->error().toStdString(), "Playback failed: \"Movie\": store is broken");
    EXPECT_EQ(env.store->history.size(), 1u);
}

// Fractions of a second are cut, not rounded: 61500 ms counts as 61 s and reads 01:01, and 3599999
// ms stays at 59:59. The hour appears from 3600000 ms on, without a leading zero.
TEST(PlayerControls, FormatDuration) {
    struct Case {
        long long ms;
        const char* text;
    };
    for (const Case& c : {Case{0, "00:00"}, Case{65000, "01:05"}, Case{3599999, "59:59"},
                          Case{3600000, "1:00:00"}, Case{36000000, "10:00:00"}, Case{61500, "01:01"}})
        EXPECT_EQ(PlayerController::_formatDuration(c.ms).toStdString(), c.text) << c.ms;
}

// The controls hide 8000 ms after the latest interaction, not after the one that showed them.
// Steps of 7999 ms and then 1 ms pin down that moment.
TEST(PlayerControls, AutoHide) {
    PlayerPage env;
    auto page = env.open();
    env.clock->advance(60000);
    EXPECT_TRUE(page->showControls()); // no timer until the first interaction
    page->_toggleControls();
    EXPECT_FALSE(page->showControls()); // a tap while visible hides at once
    page->_toggleControls();
    env.clock->advance(7999);
    EXPECT_TRUE(page->showControls());
    page->_playOrPause(); // an interaction gives another 8 s
    env.clock->advance(7999);
    EXPECT_TRUE(page->showControls());
    env.clock->advance(1);
    EXPECT_FALSE(page->showControls());

    page->_showSubtitlePicker(); // hidden: no timer is started
    page->_toggleControls();
    // Connected after the first picker call, so the count covers just the one below.
    Emissions picker(page.get(), &PlayerController::subtitlePickerRequested);
    env.clock->advance(4000);
    page->_showSubtitlePicker();
    EXPECT_EQ(picker.count, 1);
    // The toggle started its period 4000 ms before the picker call. Had the picker not restarted
    // it, the controls would disappear halfway through this step.
    env.clock->advance(7999);
    EXPECT_TRUE(page->showControls());
    env.clock->advance(1);
    EXPECT_FALSE(page->showControls());
}

// The modes go round in a fixed order, so five presses end at fit, where they began.
TEST(PlayerControls, AspectCycleAndLabel) {
    PlayerPage env;
    auto page = env.open();
    EXPECT_EQ(page->aspectMode(), AspectMode::fit);
    std::vector<std::string> labels;
    for (int i = 0; i < 5; ++i) {
        page->_cycleAspect();
        labels.push_back(page->aspectLabel().toStdString());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Fill", "16:9", "4:3", "Stretch", "Fit"}));
    // The leading fit was set by the start, before the first press.
    EXPECT_EQ(env.player().aspects,
              (std::vector<AspectMode>{AspectMode::fit, AspectMode::fill, AspectMode::sixteenNine,
                                       AspectMode::fourThree, AspectMode::stretch, AspectMode::fit}));
    env.clock->advance(2000);
    EXPECT_FALSE(page->showAspectLabel());

    page->_cycleAspect();
    env.clock->advance(1500);
    page->_cycleAspect(); // does not postpone the first press's hide
    // 1500 + 499 = 1999 ms since the first press; the next millisecond completes its 2000.
    env.clock->advance(499);
    EXPECT_TRUE(page->showAspectLabel());
    env.clock->advance(1);
    EXPECT_FALSE(page->showAspectLabel());
    EXPECT_TRUE(page->showControls()); // the auto-hide was not touched

    // A retry's new player gets the current mode.
    page->_retry();
    // Five presses returned to fit and two more led to 16:9. The new player has this as its single
    // entry, so it was not taken through the earlier modes.
    EXPECT_EQ(env.player().aspects, std::vector<AspectMode>{AspectMode::sixteenNine});
}

TEST(PlayerControls, RemoteKeys) {
    using K = PlayerController::KeyEventKind;
    // The two vectors hold what one key event adds to the fake player's records.
    struct Case {
        int key;
        K kind;
        bool handled;
        std::vector<long long> seeks;
        std::vector<std::string> calls;
        bool closes;
        bool controlsAfter; // controls start visible
    };
    // Playback stands at 60000, so the arrows show a step of 10000 ms either way. The repeats and
    // releases listed come back unhandled, so holding an arrow down does not run through the film.
    // Up hides the visible controls.
    const Case cases[] = {
        {Qt::Key_Left, K::KeyDown, true, {50000}, {}, false, true},
        {Qt::Key_Right, K::KeyDown, true, {70000}, {}, false, true},
        {Qt::Key_Left, K::KeyRepeat, false, {}, {}, false, true},
        {Qt::Key_Right, K::KeyUp, false, {}, {}, false, true},
        {Qt::Key_Select, K::KeyDown, true, {}, {"pause"}, false, true},
        {Qt::Key_Enter, K::KeyDown, true, {}, {"pause"}, false, true},
        {Qt::Key_Return, K::KeyDown, true, {}, {"pause"}, false, true},
        {Qt::Key_Select, K::KeyRepeat, false, {}, {}, false, true},
        {Qt::Key_Up, K::KeyDown, true, {}, {}, false, false},
        // Down with the controls shown moves the focus into their buttons; they stay.
        {Qt::Key_Down, K::KeyDown, true, {}, {}, false, true},
        {Qt::Key_Escape, K::KeyDown, true, {}, {}, true, true},
        {Qt::Key_Back, K::KeyDown, true, {}, {}, true, true},
        {Qt::Key_Escape, K::KeyUp, false, {}, {}, false, true},
        {Qt::Key_Space, K::KeyDown, false, {}, {}, false, true},
        {Qt::Key_A, K::KeyDown, false, {}, {}, false, true},
    };
    for (const auto& c : cases) {
        PlayerPage env;
        auto page = env.open();
        auto& p = env.player();
        p.reportPlaying(60000);
        // The start recorded a "play" that would otherwise lead the calls in each case. The seeks
        // need no clearing, as no position was stored.
        p.calls.clear();
        Emissions closes(page.get(), &PlayerController::closeRequested);
        EXPECT_EQ(page->_handleRemoteKey(c.key, c.kind), c.handled) << c.key;
        EXPECT_EQ(p.seeks, c.seeks) << c.key;
        EXPECT_EQ(p.calls, c.calls) << c.key;
        EXPECT_EQ(closes.count, c.closes ? 1 : 0) << c.key;
        EXPECT_EQ(page->showControls(), c.controlsAfter) << c.key;
    }

    // With the overlay hidden an arrow seeks and shows it; visible, it seeks and extends it.
    PlayerPage env;
    auto page = env.open();
    env.player().reportPlaying(60000);
    page->_toggleControls();
    ASSERT_FALSE(page->showControls());
    page->_handleRemoteKey(Qt::Key_Left, K::KeyDown);
    // 60000 - 10000. The fake only records a seek, so its own position still reads 60000 at the
    // next key.
    EXPECT_EQ(env.player().seeks, std::vector<long long>{50000});
    EXPECT_TRUE(page->showControls());
    env.clock->advance(6000);
    page->_handleRemoteKey(Qt::Key_Right, K::KeyDown);
    // Right came 6000 ms after Left, so the controls are due to hide at 14000 ms from Left, not at
    // 8000.
    env.clock->advance(7999);
    EXPECT_TRUE(page->showControls());
    env.clock->advance(1);
    EXPECT_FALSE(page->showControls());

    // Paused, Select plays; after close there is no player and the keys change nothing there.
    env.player().reportPaused(60000);
    env.player().calls.clear();
    page->_handleRemoteKey(Qt::Key_Select, K::KeyDown);
    EXPECT_EQ(env.player().calls, std::vector<std::string>{"play"});
    page->close();
    page->_handleRemoteKey(Qt::Key_Left, K::KeyDown);
    // The two seeks are the Left and Right from before the close; the last Left adds none.
    EXPECT_EQ(env.player().seeks.size(), 2u);
}

// Downloads can overlap, and each takes effect when its cues arrive, so the selection follows the
// order of completion, not of request. The text shown is refreshed by the 250 ms timer, which is
// why a reported position is followed by advance(250).
TEST(PlayerSubtitles, SelectionDownloadsAndSync) {
    PlayerPage env;
    const std::vector<SubtitleTrack> tracks = {{"English", "http://panel/sub/en.srt"},
                                               {"Missing", "http://panel/sub/404.srt"},
                                               {"French", "http://panel/sub/fr.vtt"}};
    Gate slowEnglish;
    // A lambda coroutine reads its captures from the closure, so the closure has to outlive the
    // wait. The map entry keeps it alive; it must not be replaced while the download is held.
    env.subtitleFiles["http://panel/sub/en.srt"] = [&]() -> QCoro::Task<std::vector<SubtitleCue>> {
        co_await slowEnglish;
        co_return std::vector<SubtitleCue>{
            {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000), "Hello"}};
    };
    env.subtitleFiles["http://panel/sub/fr.vtt"] = []() -> QCoro::Task<std::vector<SubtitleCue>> {
        co_return std::vector<SubtitleCue>{
            {std::chrono::milliseconds(1000), std::chrono::milliseconds(3000), "Bonjour"},
            {std::chrono::milliseconds(2000), std::chrono::milliseconds(4000), "Later"}};
    };
    auto page = env.open(movie, false, tracks);
    auto& p = env.player();
    EXPECT_EQ(page->subtitleIndex(), -1);
    EXPECT_EQ(page->subtitleLanguages(), (QStringList{"English", "Missing", "French"}));

    page->_loadSubtitle(0); // slow: still off until it arrives
    page->_loadSubtitle(2);
    EXPECT_EQ(page->subtitleIndex(), 2);
    // Both French cues, 1000-3000 and 2000-4000, cover 3000, since the end counts as inside. At
    // 3500 only the second is left, at 4500 neither.
    p.reportPlaying(3000);
    env.clock->advance(250);
    EXPECT_EQ(page->subtitleText().toStdString(),
              "Bonjour"); // the earlier of two overlapping cues, at its end
    p.reportPlaying(3500);
    env.clock->advance(250);
    EXPECT_EQ(page->subtitleText().toStdString(), "Later");
    p.reportPlaying(4500);
    env.clock->advance(250);
    EXPECT_EQ(page->subtitleText().toStdString(), "");

    // This address has no entry in subtitleFiles, so the fetch throws.
    page->_loadSubtitle(1); // 404: nothing changes but a short notice naming the file
    EXPECT_EQ(page->subtitleIndex(), 2);
    EXPECT_EQ(page->cues().size(), 2u);
    EXPECT_EQ(page->channelMessage().toStdString(), "The subtitles \"Missing\" could not be loaded");
    env.clock->advance(2000);
    EXPECT_EQ(page->channelMessage().toStdString(), "");

    // English was asked for first but arrives last, and so replaces French.
    slowEnglish.open(); // the last download to complete wins
    EXPECT_EQ(page->subtitleIndex(), 0);
    p.reportPlaying(1500);
    env.clock->advance(250);
    EXPECT_EQ(page->subtitleText().toStdString(), "Hello");

    // The selection survives a retry; "Off" (or any position outside the list) clears at once.
    page->_retry();
    EXPECT_EQ(page->subtitleIndex(), 0);
    EXPECT_EQ(page->subtitleText().toStdString(), "Hello");
    EXPECT_EQ(env.clock->activeTimers(250), 1);
    // The list has three entries, so 7 acts as "Off". The text goes without waiting for the next
    // tick.
    page->_loadSubtitle(7);
    EXPECT_EQ(page->subtitleIndex(), -1);
    EXPECT_TRUE(page->cues().empty());
    EXPECT_EQ(page->subtitleText().toStdString(), "");
}

namespace {
MediaTrack track(MediaTrackKind kind, long long id, std::string language, std::string title, bool selected) {
    return {kind, id, std::move(language), std::move(title), selected};
}
// A selected track gets a trailing "*", so one list comparison checks names, order and selection
// together.
QStringList labels(const QVariantList& tracks) {
    QStringList out;
    for (const auto& item : tracks)
        out.append(item.toMap().value("label").toString() +
                   (item.toMap().value("selected").toBool() ? "*" : ""));
    return out;
}
} // namespace

// What is remembered is the language of the chosen track, not its id, so the choice can carry over
// to a film with other tracks.
TEST(PlayerTracks, ListedSwitchedAtOnceAndRememberedForTheNextFilm) {
    PlayerPage env;
    env.subtitleFiles["http://panel/sub/en.srt"] = []() -> QCoro::Task<std::vector<SubtitleCue>> {
        co_return std::vector<SubtitleCue>{
            {std::chrono::milliseconds(0), std::chrono::milliseconds(9000), "Panel", true}};
    };
    auto page = env.open(movie, false, {{"English", "http://panel/sub/en.srt"}});
    auto& p = env.player();
    EXPECT_EQ(p.preferred.size(), 1u); // asked before the file opens, with nothing stored yet
    // Starts from the current value, so the report changes nothing but the tracks.
    VideoPlayerValue value = p.current;
    // Ids are unique only within a kind: audio 1 and subtitle 1 coexist. The entries cover the
    // label forms: title with language, language alone, and "Track 1" when both are empty.
    value.tracks = {track(MediaTrackKind::audio, 1, "eng", "English", true),
                    track(MediaTrackKind::audio, 2, "spa", "", false),
                    track(MediaTrackKind::subtitle, 1, "", "", false),
                    track(MediaTrackKind::subtitle, 2, "spa", "Forced", false)};
    p.report(value);
    EXPECT_EQ(labels(page->audioTracks()), (QStringList{"English (eng)*", "spa"}));
    EXPECT_EQ(labels(page->embeddedSubtitles()), (QStringList{"Track 1", "Forced (spa)"}));
    EXPECT_TRUE(page->hasTrackChoices());
    EXPECT_FALSE(page->subtitlesOn());

    // The fake marks the track and reports back within the call, so the labels checked next are
    // already updated.
    page->selectAudioTrack(2);
    page->selectEmbeddedSubtitle(2);
    EXPECT_EQ(labels(page->audioTracks()), (QStringList{"English (eng)", "spa*"}));
    EXPECT_TRUE(page->subtitlesOn());
    EXPECT_EQ(env.languages->stored.audio, "spa");
    EXPECT_EQ(env.languages->stored.subtitle, "spa");
    page->selectAudioTrack(9); // not a track of the file: nothing happens
    EXPECT_EQ(p.selections.size(), 2u);

    // A panel track replaces the embedded one; its {\an8}-style cue asks for the top.
    page->_loadSubtitle(0);
    // No listed track has id 0, so the fake deselects all subtitle tracks and the film's own text
    // does not show beside the panel's.
    EXPECT_EQ(p.selections.back(), (std::pair{MediaTrackKind::subtitle, 0LL}));
    p.reportPlaying(1000);
    env.clock->advance(250);
    EXPECT_EQ(page->subtitleText().toStdString(), "Panel");
    EXPECT_TRUE(page->subtitleAtTop());
    // And the embedded one replaces the panel track.
    page->selectEmbeddedSubtitle(1);
    EXPECT_EQ(page->subtitleIndex(), -1);
    EXPECT_FALSE(page->subtitleAtTop());
    EXPECT_EQ(env.languages->stored.subtitle, "spa"); // a track without a language changes no preference
    // Stores "no" in place of a language, so switching off is remembered as well and reaches the
    // next film below.
    page->switchSubtitlesOff();
    EXPECT_FALSE(page->subtitlesOn());
    EXPECT_EQ(env.languages->stored.subtitle, "no");
    page->close();

    // The next film asks the player for the stored languages before it opens.
    auto next = env.open(movie);
    ASSERT_EQ(env.player().preferred.size(), 1u);
    EXPECT_EQ(env.player().preferred.front().audio, "spa");
    EXPECT_EQ(env.player().preferred.front().subtitle, "no");
}

TEST(PlayerTracks, OneAudioTrackAloneOffersNoChoice) {
    PlayerPage env;
    auto page = env.open(movie);
    VideoPlayerValue value = env.player().current;
    value.tracks = {track(MediaTrackKind::audio, 1, "", "", true)};
    env.player().report(value);
    EXPECT_FALSE(page->hasTrackChoices());
    // Changes only the local copy; the page learns of it with the next report. One subtitle track
    // is already a choice, as it can be on or off.
    value.tracks.push_back(track(MediaTrackKind::subtitle, 1, "", "", false));
    env.player().report(value);
    EXPECT_TRUE(page->hasTrackChoices());
}
