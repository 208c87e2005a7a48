#pragma once

#include "player/video_player.h"

#include <QObject>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct mpv_handle;
struct mpv_event;

struct MpvOptions {
    // "libmpv" draws through the render API into the window's video item; "null" decodes without
    // drawing (headless tests and benchmarks).
    std::string vo = "libmpv";
    std::string ao;       // empty: mpv's own choice; "null" in tests
    bool waitForRenderer; // hold the file back until the video item has its render context
    MpvOptions() : waitForRenderer(true) {}
    MpvOptions(std::string vo, std::string ao)
        : vo(std::move(vo)), ao(std::move(ao)), waitForRenderer(this->vo == "libmpv") {}
};

class MpvPlayerEvents;

// The video player on libmpv.
//
// libmpv refuses to start unless LC_NUMERIC is "C": the application calls
// std::setlocale(LC_NUMERIC, "C") after creating its QCoreApplication/QGuiApplication (which sets
// the locale from the environment) and before the first player is created.
//
// The mpv_handle is created, configured and initialised in the constructor so that the window's
// video item can create its render context before the file is opened; initialize() then opens the
// address (after rendererReady() when MpvOptions::waitForRenderer is set).
class MpvVideoPlayer : public VideoPlayer, public std::enable_shared_from_this<MpvVideoPlayer> {
public:
    MpvVideoPlayer(std::string url, RequestHeaders headers, MpvOptions options = {});
    ~MpvVideoPlayer() override;

    QCoro::Task<void> initialize() override;
    int addListener(Listener listener) override;
    void removeListener(int id) override;
    VideoPlayerValue value() const override { return _value; }
    void play() override;
    void pause() override;
    void seekTo(std::chrono::milliseconds position) override;
    void setAspectMode(AspectMode mode) override;
    void setPreferredLanguages(const TrackLanguages& languages) override;
    void setLive(bool live) override;
    void selectTrack(MediaTrackKind kind, long long id) override;
    QCoro::Task<void> load(std::string url) override;
    void release() override;

    // Shared with the video item's renderer, which frees its render context on the render thread
    // and must keep the handle alive until then. Empty when creation failed or after release.
    std::shared_ptr<mpv_handle> handle() const { return _handle; }
    // Called on the UI thread by the video item once its render context exists.
    void rendererReady();

    // True once the file is open and mpv has decoded a first video frame or audio (benchmarks).
    bool hasPlaybackStarted() const { return _playbackStarted; }

private:
    friend class MpvPlayerEvents;
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void updateValue();
    void readTrackList(const struct mpv_node& list);
    void notifyListeners();
    void settleInitialization(bool ok, std::string error);
    void settleEndError();
    void setFlag(const char* name, bool value);
    void setString(const char* name, const std::string& value);
    // Opens `url` in place of the current file, with the per-file options of its trust.
    void loadFile(const std::string& url);
    void setDouble(const char* name, double value);
    void command(std::initializer_list<const char*> args);

    std::string _url;
    RequestHeaders _headers;
    MpvOptions _options;
    std::shared_ptr<mpv_handle> _handle;
    std::string _createError;
    MpvPlayerEvents* _events;
    std::shared_ptr<std::atomic<bool>> _drainPosted;

    enum class InitState { idle, waitingForRenderer, opening, ready, failed } _initState = InitState::idle;
    bool _rendererReady = false;
    bool _released = false;
    bool _playbackStarted = false;

    // Observed mpv properties.
    double _timePos = 0, _duration = 0;
    bool _pause = true, _coreIdle = true, _pausedForCache = false, _idleActive = true, _eofReached = false;
    bool _fileLoaded = false;
    std::vector<MediaTrack> _tracks;
    // A failed file's end, told once a log line has named its cause (or after a moment without).
    std::optional<int> _endError;
    unsigned long long _causesFrom = 0; // causes named after this number are this opening's
    unsigned _endGeneration = 0;

    VideoPlayerValue _value;
    std::map<int, Listener> _listeners;
    int _nextListener = 1;
};

// The factory the application uses: every player draws into the window through the render API.
VideoPlayerFactory mpvVideoPlayerFactory(MpvOptions options = {});

// Internal: receives the queued wakeups on the UI thread and carries the initialisation outcome.
class MpvPlayerEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void settled(bool ok, QString error);
    void rendererAttached();
};
