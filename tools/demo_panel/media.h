#pragma once

// Playable test streams made once with ffmpeg's synthetic sources and kept in a cache folder:
// a live channel (MPEG-TS, and HLS segments with a sliding live playlist), movies and episodes
// (MP4 and Matroska), and subtitle files.

#include <memory>
#include <optional>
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
    // The film with two audio languages (English, Spanish) and two embedded subtitle tracks (Matroska).
    SharedText tracksFilm() const { return _tracksFilm; }
    // Segment "segN.ts" of the live playlist, N being the media sequence number.
    SharedText hlsSegment(const std::string& name) const;
    // A live playlist whose window follows the wall clock, looping over the segments;
    // `segmentPrefix` goes before "segN.ts".
    std::string livePlaylist(const std::string& segmentPrefix, long long nowMs) const;

    // Pictures for icons: a poster (JPEG) or a channel logo (PNG), chosen by record id.
    SharedText poster(long long id) const { return _posters[std::size_t(id % (long long)_posters.size())]; }
    SharedText logo(long long id) const { return _logos[std::size_t(id % (long long)_logos.size())]; }

    static std::string subtitleText(bool vtt, const std::string& languageCode);

    // Subtitle files in the awkward forms real servers and tools produce, by name: "utf8_plain"
    // (UTF-8 served without a charset, no counters, {\an8}), "cp1252" (Windows-1252, CR line ends),
    // "utf16" (UTF-16 LE with its mark, white-space separator lines, coordinates after the timing),
    // "styled" (WebVTT with notes, styles, settings, voices and entities). Nothing for other names.
    struct SubtitleFile {
        std::string contentType;
        std::string body;
    };
    static std::optional<SubtitleFile> awkwardSubtitle(const std::string& name);

private:
    std::string _dir;
    bool _ready = false;
    SharedText _liveTs, _movieMp4, _movieMkv, _tracksFilm;
    std::vector<SharedText> _segments, _posters, _logos;
};
