#pragma once

#include "core/timer_source.h"
#include "player/playback_store.h"
#include "player/subtitles.h"
#include "player/track_language_store.h"
#include "player/video_player.h"
#include "screens/channel_ring.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Everything the player page reaches outside itself, so that tests can replace each part.
struct PlayerEnvironment {
    VideoPlayerFactory createPlayer;
    std::shared_ptr<PlaybackStore> store;
    std::shared_ptr<TimerSource> timers;
    // Downloads and parses one subtitle file; throws on any failure.
    std::function<QCoro::Task<std::vector<SubtitleCue>>(std::string url)> fetchSubtitle;
    // The languages chosen among a file's own tracks; none keeps no preference.
    std::shared_ptr<TrackLanguageStore> trackLanguages;
    // What a live channel shows now and next, from the guide holders; none leaves the banner's
    // programme lines empty.
    std::function<ChannelSchedule(long long streamId, const std::string& name)> schedule;
    // Asks the guide holders for a live channel's short guide (they keep it once they have it).
    std::function<void(long long streamId, const std::string& name)> askGuide;

    // The environment of pages created without one (by QML): what the application installed at
    // start (src/app); without it, Qt timers and no player or history, so that opening fails.
    static PlayerEnvironment application();
    static void setApplication(std::function<PlayerEnvironment()> make);
};
