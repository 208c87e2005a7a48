#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

// How the picture fits the page. The order is the order of the aspect button's cycle.
enum class AspectMode { fit, fill, sixteenNine, fourThree, stretch };

inline const char* aspectModeLabel(AspectMode mode) {
    switch (mode) {
    case AspectMode::fit:
        return "Fit";
    case AspectMode::fill:
        return "Fill";
    case AspectMode::sixteenNine:
        return "16:9";
    case AspectMode::fourThree:
        return "4:3";
    case AspectMode::stretch:
        return "Stretch";
    }
    return "";
}

inline AspectMode nextAspectMode(AspectMode mode) {
    return mode == AspectMode::stretch ? AspectMode::fit : AspectMode(int(mode) + 1);
}

// An audio or subtitle track inside the playing file (several languages of an MKV or MP4).
enum class MediaTrackKind { audio, subtitle };

struct MediaTrack {
    MediaTrackKind kind = MediaTrackKind::audio;
    long long id = 0;     // the player's number for it, counted per kind from 1
    std::string language; // as the file names it ("eng", "de"), "" when it names none
    std::string title;    // as the file names it, "" when it names none
    bool selected = false;

    // The name in the track picker: title and language as the file has them, "Track N" without either.
    std::string label() const {
        if (!title.empty() && !language.empty())
            return title + " (" + language + ")";
        if (!title.empty() || !language.empty())
            return title.empty() ? language : title;
        return "Track " + std::to_string(id);
    }
    bool operator==(const MediaTrack&) const = default;
};

// The languages picked first when a file opens; "" leaves the choice to the player.
struct TrackLanguages {
    std::string audio;
    std::string subtitle; // "no": embedded subtitles start off
};

// What a player reports; read on every change and by the page's timers.
struct VideoPlayerValue {
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0}; // zero until the player knows it (never for most live streams)
    bool isPlaying = false;                // frames are advancing
    bool isBuffering = false;              // asked to play, waiting for data
    std::optional<std::string> errorDescription;
    std::vector<MediaTrack> tracks{}; // audio and subtitle tracks of the file, in the file's order
};

using RequestHeaders = std::vector<std::pair<std::string, std::string>>;

// A player for one network address. All calls and all listener calls happen on the UI thread.
class VideoPlayer {
public:
    using Listener = std::function<void()>;
    virtual ~VideoPlayer() = default;

    // Completes when the stream is ready to play; throws when it cannot be opened.
    virtual QCoro::Task<void> initialize() = 0;
    // Listeners are called whenever any part of the value changes.
    virtual int addListener(Listener listener) = 0;
    virtual void removeListener(int id) = 0;
    virtual VideoPlayerValue value() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Any target is accepted: one before the start or past the end is bounded by the player.
    virtual void seekTo(std::chrono::milliseconds position) = 0;
    virtual void setAspectMode(AspectMode mode) = 0;
    // Languages to pick first; takes effect for a file opened after it (call before initialize()).
    virtual void setPreferredLanguages(const TrackLanguages& languages) = 0;
    // The addresses are live streams (channels), read up to their live edge only; call before
    // initialize().
    virtual void setLive(bool live) = 0;
    // Switches to the track at once; a subtitle id of 0 switches embedded subtitles off.
    virtual void selectTrack(MediaTrackKind kind, long long id) = 0;
    // Opens another address in the same engine (the next live channel) once initialize() has
    // completed or failed: the picture, the renderer and the listeners stay. Completes when the new
    // address is ready, throws when it cannot be opened; a later load() supersedes this one.
    virtual QCoro::Task<void> load(std::string url) = 0;
    // Ends the player: listeners are removed first, a pending initialize() fails.
    virtual void release() = 0;
};

// Creates the player for one start of the page: one address and the headers for every request.
using VideoPlayerFactory =
    std::function<std::shared_ptr<VideoPlayer>(const std::string& url, const RequestHeaders& headers)>;
