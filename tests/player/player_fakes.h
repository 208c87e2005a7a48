/*
 * Wires a PlayerController to fakes that record its calls in public fields and answer at once,
 * unless a Gate holds them back. PlayerPage builds the environment, and its open() creates the
 * page and starts it; each player the page creates is appended to players. Control returns to the
 * page in two ways: a test reports a new player value, which calls the listeners, or opens a gate,
 * which resumes the suspended coroutines.
 */
#pragma once

// Test doubles for the player page: a hand-driven clock, a scripted video player and store.
#include "core/errors.h"
#include "player/playback_store.h"
#include "player/video_player.h"
#include "screens/player_controller.h"
#include "support/fake_clock.h"

#include <algorithm>
#include <coroutine>
#include <deque>
#include <map>
#include <optional>

// Holds coroutines until opened; lets a test decide when an asynchronous step completes.
struct Gate {
    bool isOpen = false;
    std::vector<std::coroutine_handle<>> waiters;
    // Resumes the waiters in order of arrival, inside the caller's stack. A gate does not close
    // again, so later awaits pass straight through. The list is moved out first, because a resumed
    // coroutine may touch the gate while the loop runs. The handles are not owned: a frame
    // destroyed while waiting must not be resumed here.
    void open() {
        isOpen = true;
        auto ready = std::move(waiters);
        for (auto h : ready)
            h.resume();
    }
    struct Awaiter {
        // Refers to the gate in place, so the gate must neither move nor die while a coroutine
        // waits on it.
        Gate& gate;
        bool await_ready() const noexcept { return gate.isOpen; }
        void await_suspend(std::coroutine_handle<> h) { gate.waiters.push_back(h); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return {*this}; }
};

class FakePlayer : public VideoPlayer {
public:
    FakePlayer(std::string url, RequestHeaders headers) : url(std::move(url)), headers(std::move(headers)) {}

    // QCoro tasks start eagerly, so this runs up to the gate within the call. The failure is read
    // after the wait, so holdInit and initFailure together give a late failure, which surfaces
    // where the task is awaited.
    QCoro::Task<void> initialize() override {
        initializeCalls++;
        if (holdInit)
            co_await initGate;
        if (initFailure)
            throw OrvException(*initFailure);
    }
    // Ids count up from 1 and are not reused after a removal.
    int addListener(Listener l) override {
        listeners[++lastId] = std::move(l);
        return lastId;
    }
    void removeListener(int id) override { listeners.erase(id); }
    VideoPlayerValue value() const override { return current; }
    void play() override { calls.push_back("play"); }
    void pause() override { calls.push_back("pause"); }
    // Only records the target; current keeps its position until a test reports another.
    void seekTo(std::chrono::milliseconds p) override { seeks.push_back(p.count()); }
    void setAspectMode(AspectMode m) override { aspects.push_back(m); }
    void setPreferredLanguages(const TrackLanguages& languages) override { preferred.push_back(languages); }
    void setLive(bool isLive) override { live = isLive; }
    // Switching a track marks it selected among its kind and reports the change, as mpv does.
    void selectTrack(MediaTrackKind kind, long long id) override {
        selections.push_back({kind, id});
        VideoPlayerValue next = current;
        // Only tracks of the given kind change: choosing audio 2 deselects audio 1 and leaves the
        // subtitles alone. An id that matches none, such as 0, deselects the whole kind.
        for (auto& track : next.tracks)
            if (track.kind == kind)
                track.selected = track.id == id;
        report(std::move(next));
    }
    // The address and the cleared value are in place before the wait, and listeners are not told
    // of the reset. The parameter is taken by value because it is still needed after the
    // suspension.
    QCoro::Task<void> load(std::string next) override {
        loads.push_back(next);
        url = next;
        current = {};
        if (holdLoad)
            co_await loadGate;
        if (loadFailures.count(next))
            throw OrvException(loadFailures[next]);
    }
    // Later reports reach nobody, while the recorded calls stay readable.
    void release() override {
        listeners.clear();
        released = true;
    }

    // Reports a new value to the listeners, as the real player does on any change.
    void report(VideoPlayerValue v) {
        // Set before the listeners run, since they get no argument and have to read value(). They
        // are called from a copy because one of them may subscribe, unsubscribe or release the
        // player; one removed during the round may therefore still be called once.
        current = std::move(v);
        auto copy = listeners;
        for (auto& [id, l] : copy)
            l();
    }
    // Passes the current tracks on, so a change of position does not empty the track list. The
    // default duration is one hour.
    void reportPlaying(long long positionMs, long long durationMs = 3'600'000) {
        report({std::chrono::milliseconds(positionMs),
                std::chrono::milliseconds(durationMs),
                true,
                false,
                {},
                current.tracks});
    }
    void reportPaused(long long positionMs, long long durationMs = 3'600'000) {
        report({std::chrono::milliseconds(positionMs),
                std::chrono::milliseconds(durationMs),
                false,
                false,
                {},
                current.tracks});
    }

    std::string url;
    RequestHeaders headers;
    bool holdInit = false;
    Gate initGate;
    std::optional<std::string> initFailure;
    std::vector<std::string> loads; // addresses opened in place, in order
    bool holdLoad = false;
    Gate loadGate;
    std::map<std::string, std::string> loadFailures; // address -> failure text
    int initializeCalls = 0;
    std::map<int, Listener> listeners;
    int lastId = 0;
    VideoPlayerValue current;
    std::vector<std::string> calls;
    std::vector<long long> seeks;
    std::vector<AspectMode> aspects;
    std::vector<TrackLanguages> preferred;
    // Empty until setLive is called, which keeps "not told" apart from false.
    std::optional<bool> live;
    std::vector<std::pair<MediaTrackKind, long long>> selections;
    bool released = false;
};

class FakeStore : public PlaybackStore {
public:
    void addToHistory(const std::string& name, const std::string& url, bool isLive) override {
        history.push_back({name, url, isLive});
        // A new history entry resets the position, so a lookup made after it finds nothing to
        // resume.
        positions[url] = 0;
    }
    void updatePosition(const std::string& url, long long ms) override {
        updates.push_back({url, ms});
        positions[url] = ms;
    }
    // The answer is taken before the gate, so writes made during the wait do not alter it, and the
    // url reference is not used after the suspension. Zero counts as no position.
    QCoro::Task<std::optional<long long>> getLastPosition(const std::string& url) override {
        lookups++;
        const auto it = positions.find(url);
        const std::optional<long long> answer =
            it != positions.end() && it->second > 0 ? std::optional<long long>(it->second) : std::nullopt;
        if (holdLookup)
            co_await lookupGate;
        if (lookupFailure)
            throw OrvException("store is broken");
        co_return answer;
    }

    struct Entry {
        std::string name, url;
        bool isLive;
    };
    std::vector<Entry> history;
    std::vector<std::pair<std::string, long long>> updates;
    std::map<std::string, long long> positions;
    int lookups = 0;
    bool holdLookup = false, lookupFailure = false;
    Gate lookupGate;
};

// The stored languages outlive a page, so two pages opened from one PlayerPage share them.
class FakeTrackLanguages : public TrackLanguageStore {
public:
    QCoro::Task<TrackLanguages> load() override { co_return stored; }
    void remember(MediaTrackKind kind, const std::string& language) override {
        (kind == MediaTrackKind::audio ? stored.audio : stored.subtitle) = language;
    }
    TrackLanguages stored;
};

// Counts the emissions of one signal of a page.
struct Emissions {
    int count = 0;
    // The lambda keeps this object's address, so the counter must not be copied or moved while the
    // page can emit.
    template <typename Signal> Emissions(PlayerController* page, Signal signal) {
        QObject::connect(page, signal, page, [this] { ++count; });
    }
};

// One page with its fakes.
struct PlayerPage {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    std::shared_ptr<FakeTrackLanguages> languages = std::make_shared<FakeTrackLanguages>();
    std::vector<std::shared_ptr<FakePlayer>> players;
    // Applied to each player as it is created (for example: hold or fail its initialisation).
    std::function<void(FakePlayer&)> prepare = [](FakePlayer&) {};
    std::map<std::string, std::function<QCoro::Task<std::vector<SubtitleCue>>()>> subtitleFiles;
    // The channels whose short guide the page asked the holders for, in order.
    std::vector<long long> guidesAsked;

    // The callbacks capture this, so the PlayerPage must stay in place and outlive the controllers
    // it opens.
    PlayerEnvironment environment() {
        PlayerEnvironment env;
        env.createPlayer = [this](const std::string& url, const RequestHeaders& headers) {
            auto p = std::make_shared<FakePlayer>(url, headers);
            // Called before the page receives the player, and looked up at each creation, so a
            // changed prepare applies from the next retry on.
            prepare(*p);
            players.push_back(p);
            return p;
        };
        env.store = store;
        env.timers = clock;
        env.trackLanguages = languages;
        env.askGuide = [this](long long streamId, const std::string&) { guidesAsked.push_back(streamId); };
        env.fetchSubtitle = [this](std::string url) -> QCoro::Task<std::vector<SubtitleCue>> {
            auto it = subtitleFiles.find(url);
            if (it == subtitleFiles.end())
                return [](std::string) -> QCoro::Task<std::vector<SubtitleCue>> {
                    // The co_return after the throw makes this lambda a coroutine, so the
                    // exception travels in the task and appears when it is awaited, not when
                    // fetchSubtitle is called.
                    throw OrvException("404");
                    co_return {};
                }(url);
            return it->second();
        };
        return env;
    }

    std::unique_ptr<PlayerController> open(std::string url = "http://panel/movie/u/p/1.mp4",
                                           bool isLive = false, std::vector<SubtitleTrack> subtitles = {}) {
        // Every page is named "Movie", live or not, which is the name that error texts and history
        // entries show.
        auto page = std::make_unique<PlayerController>("Movie", std::move(url), isLive, std::move(subtitles),
                                                       environment());
        page->open();
        return page;
    }
    // The latest player; needs at least one to have been created. References to earlier ones stay
    // valid, as players keeps them.
    FakePlayer& player() { return *players.back(); }
};
