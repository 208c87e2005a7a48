#pragma once

#include "player/video_player.h"

// The audio and subtitle languages the user last chose among a file's own tracks, picked first
// when the next film opens. Reads and writes are small and synchronous; a store that fails to
// read gives no preference, and a failed write is dropped.
class TrackLanguageStore {
public:
    virtual ~TrackLanguageStore() = default;
    virtual TrackLanguages load() = 0;
    virtual void save(const TrackLanguages& languages) = 0;
};
