/*
 * Builds watch history entries and converts them to and from JSON. The conversions all go through
 * stored_json, whose Access struct is a friend of the class.
 */
#include "models/watch_history.h"

#include "core/stored_json.h"

namespace {
constexpr const char* what = "History entry";
} // namespace

// The clock is read only when no time is passed, so an entry restored with its own time keeps it.
WatchHistoryItem::WatchHistoryItem(std::string name, std::string streamUrl, std::string imageUrl, bool isLive,
                                   std::optional<QDateTime> watchedAt, long long positionMs)
    : _name(std::move(name)), _streamUrl(std::move(streamUrl)), _imageUrl(std::move(imageUrl)),
      _isLive(isLive), _watchedAt(watchedAt ? *watchedAt : QDateTime::currentDateTime()),
      _positionMs(positionMs) {}

// Returns a new entry and leaves this one unchanged; even an equal position gets a fresh time.
WatchHistoryItem WatchHistoryItem::copyWith(long long positionMs) const {
    return WatchHistoryItem(_name, _streamUrl, _imageUrl, _isLive, QDateTime::currentDateTime(), positionMs);
}

nlohmann::ordered_json WatchHistoryItem::toJson() const {
    return stored_json::write(*this);
}

std::string WatchHistoryItem::encode() const {
    return stored_json::encode(*this, what);
}

WatchHistoryItem WatchHistoryItem::fromJson(const nlohmann::json& json) {
    return stored_json::read<WatchHistoryItem>(json, what);
}

// Takes the type toJson returns, so key order needs no conversion first.
WatchHistoryItem WatchHistoryItem::fromJson(const nlohmann::ordered_json& json) {
    return stored_json::read<WatchHistoryItem>(json, what);
}

WatchHistoryItem WatchHistoryItem::decode(const std::string& text) {
    return stored_json::decode<WatchHistoryItem>(text, what);
}
