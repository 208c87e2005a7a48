#pragma once

#include "player/track_language_store.h"

class StoreThread;

// The chosen track languages in the preferences store, read and written on the store's thread.
class StoredTrackLanguages : public TrackLanguageStore {
public:
    // The thread must outlive this object and every read or write it started.
    explicit StoredTrackLanguages(StoreThread& thread) : _thread(thread) {}

    QCoro::Task<TrackLanguages> load() override;
    void remember(MediaTrackKind kind, const std::string& language) override;

    static constexpr const char* audioKey = "player_audio_language";
    static constexpr const char* subtitleKey = "player_subtitle_language";

private:
    StoreThread& _thread;
};
