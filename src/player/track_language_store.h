#pragma once

#include "player/video_player.h"

#include <QCoro/QCoroTask>

#include <string>

// The audio and subtitle languages the user last chose among a file's own tracks, picked first
// when the next film opens. A store that fails to read gives no preference, and a failed write
// is dropped.
class TrackLanguageStore {
public:
    virtual ~TrackLanguageStore() = default;
    virtual QCoro::Task<TrackLanguages> load() = 0;
    // Keeps the language chosen for one kind of track; the other kind's stays as it is.
    virtual void remember(MediaTrackKind kind, const std::string& language) = 0;
};
