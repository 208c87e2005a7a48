#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

// What the player page needs from the watch history. Writes are started and not awaited; their
// failures are not the page's concern.
class PlaybackStore {
public:
    virtual ~PlaybackStore() = default;
    // A new head entry for the address: this name, position 0, watched now.
    virtual void addToHistory(const std::string& name, const std::string& url, bool isLive) = 0;
    virtual void updatePosition(const std::string& url, long long positionMs) = 0;
    // The stored position in milliseconds, nothing when the address has none (or 0).
    virtual QCoro::Task<std::optional<long long>> getLastPosition(const std::string& url) = 0;
};
