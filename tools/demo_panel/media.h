#pragma once

// Playable test streams made once with ffmpeg's synthetic sources and kept in a cache folder:
// a live channel (MPEG-TS, and HLS segments with a sliding live playlist), movies and episodes
// (MP4 and Matroska), and subtitle files.

#include <memory>
#include <string>
#include <vector>

class DemoMedia {
public:
    enum class Kind { Live, Movie, Episode, Timeshift };
    using SharedText = std::shared_ptr<const std::string>;

    static constexpr int kLiveSeconds = 300;  // length of the live transport stream
    static constexpr int kMovieSeconds = 180; // length of every movie and episode
    static constexpr int kSegmentSeconds = 2; // HLS segment length
    static constexpr int kSegmentCount = 30;  // segments the live playlist loops over

    // Generates what is missing in `dir` (several processes may share the folder) and loads it.
    // Throws std::runtime_error when ffmpeg cannot make the files.
    explicit DemoMedia(std::string dir);

    bool ready() const { return _ready; }
    SharedText liveTs() const { return _liveTs; }
    SharedText movie(const std::string& ext) const { return ext == "mkv" ? _movieMkv : _movieMp4; }
    // Segment "segN.ts" of the live playlist, N being the media sequence number.
    SharedText hlsSegment(const std::string& name) const;
    // A live playlist whose window follows the wall clock, looping over the segments;
    // `segmentPrefix` goes before "segN.ts".
    std::string livePlaylist(const std::string& segmentPrefix, long long nowMs) const;

    static std::string subtitleText(bool vtt, const std::string& languageCode);

private:
    std::string _dir;
    bool _ready = false;
    SharedText _liveTs, _movieMp4, _movieMkv;
    std::vector<SharedText> _segments;
};
