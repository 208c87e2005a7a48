#pragma once

#include "models/subtitle.h"
#include "player/track_language_store.h"
#include "player/video_player.h"

#include <QVariant>

#include <memory>
#include <string>
#include <vector>

// One entry of the track picker, in the order the picker shows them: the audio tracks (when
// there is a choice), then "Off", the file's own subtitle tracks and the panel's subtitle files.
struct TrackChoice {
    enum class Kind { audio, subtitlesOff, embeddedSubtitle, panelSubtitle };
    Kind kind = Kind::subtitlesOff;
    long long id = 0; // the track's id, or the panel file's position in its list
    std::string label;
    bool marked = false; // the choice in effect

    bool isSubtitle() const { return kind != Kind::audio; }
    // {section ("audio" or "subtitles"), label, marked, kind ("audio", "off", "embedded" or
    // "panel"), id}
    QVariantMap toVariant() const;
    static TrackChoice fromVariant(const QVariantMap& map);
    bool operator==(const TrackChoice&) const = default;
};

// The file's own audio and subtitle tracks as the player last reported them, which of them is
// selected, and the languages remembered for the next film.
class PlayerTracks {
public:
    explicit PlayerTracks(std::shared_ptr<TrackLanguageStore> languages) : _languages(std::move(languages)) {}

    // True when the list changed.
    bool update(std::vector<MediaTrack> tracks);
    void clear() { _tracks.clear(); }
    const std::vector<MediaTrack>& all() const { return _tracks; }
    const MediaTrack* find(MediaTrackKind kind, long long id) const;
    // Each {id, label, selected}, in the file's order.
    QVariantList list(MediaTrackKind kind) const;
    bool embeddedSubtitleOn() const;
    // Something to choose: panel subtitles, an embedded subtitle track, or two audio tracks.
    bool hasChoices(bool panelSubtitles) const;

    // The picker's entries, with `panelIndex` the panel file shown (-1 for none).
    std::vector<TrackChoice> choices(const std::vector<SubtitleTrack>& panel, int panelIndex) const;
    // Where the picker's focus starts: the subtitle choice in effect, else the first entry.
    static int initialChoice(const std::vector<TrackChoice>& choices);

    // The languages remembered, for a player about to open; none without a store.
    QCoro::Task<TrackLanguages> preferred() const;
    // Keeps the language of a chosen track for the next film ("" changes nothing).
    void remember(MediaTrackKind kind, const std::string& language) const;

private:
    std::shared_ptr<TrackLanguageStore> _languages;
    std::vector<MediaTrack> _tracks;
};
