#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace stored_json {
struct Access;
}

// One entry of the watch history: a stream that was played, when, and where it stopped.
class WatchHistoryItem {
public:
    // `watchedAt` absent means now.
    WatchHistoryItem(std::string name, std::string streamUrl, std::string imageUrl, bool isLive,
                     std::optional<QDateTime> watchedAt = {}, long long positionMs = 0);

    const std::string& name() const { return _name; }
    const std::string& streamUrl() const { return _streamUrl; }
    const std::string& imageUrl() const { return _imageUrl; }
    bool isLive() const { return _isLive; }
    const QDateTime& watchedAt() const { return _watchedAt; }
    long long positionMs() const { return _positionMs; }

    // Same stream with a new position, watched now.
    WatchHistoryItem copyWith(long long positionMs) const;

    nlohmann::ordered_json toJson() const;
    std::string encode() const;
    // Strict: a value of the wrong JSON type throws OrvException; missing keys and null take defaults.
    static WatchHistoryItem fromJson(const nlohmann::json& json);
    static WatchHistoryItem fromJson(const nlohmann::ordered_json& json);
    static WatchHistoryItem decode(const std::string& text);

    bool operator==(const WatchHistoryItem& other) const = default;

private:
    friend struct stored_json::Access;
    WatchHistoryItem() = default;
    // The stored fields, in their stored order.
    template <typename Self, typename Visit> static void eachField(Self& self, Visit&& visit) {
        visit("name", self._name);
        visit("streamUrl", self._streamUrl);
        visit("imageUrl", self._imageUrl);
        visit("isLive", self._isLive);
        visit("watchedAt", self._watchedAt);
        visit("positionMs", self._positionMs);
    }

    std::string _name;
    std::string _streamUrl;
    std::string _imageUrl;
    bool _isLive = false;
    QDateTime _watchedAt;
    long long _positionMs = 0;
};
