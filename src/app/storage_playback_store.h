#pragma once

#include "player/playback_store.h"

#include <memory>

class StorageService;

// The player page's history and positions in the application's storage service. Writes run to
// their end on their own; their failures are dropped (a stream without an entry keeps no position).
class StoragePlaybackStore : public PlaybackStore {
public:
    explicit StoragePlaybackStore(std::shared_ptr<StorageService> storage);

    void addToHistory(const std::string& name, const std::string& url, bool isLive) override;
    void updatePosition(const std::string& url, long long positionMs) override;
    QCoro::Task<std::optional<long long>> getLastPosition(const std::string& url) override;

private:
    std::shared_ptr<StorageService> _storage;
};
