#include "models/watch_history.h"

#include "core/stored_json.h"

namespace {

constexpr const char* what = "History entry";

template <typename Json> WatchHistoryItem readItem(const Json& json) {
    if (!json.is_object())
        throw OrvException(std::string(what) + ": not a JSON object");
    using namespace stored_json;
    return WatchHistoryItem(text(json, "name", what).value_or(""), text(json, "streamUrl", what).value_or(""),
                            text(json, "imageUrl", what).value_or(""), flag(json, "isLive", what),
                            time(json, "watchedAt", what), integer(json, "positionMs", what));
}

} // namespace

WatchHistoryItem::WatchHistoryItem(std::string name, std::string streamUrl, std::string imageUrl, bool isLive,
                                   std::optional<QDateTime> watchedAt, long long positionMs)
    : _name(std::move(name)), _streamUrl(std::move(streamUrl)), _imageUrl(std::move(imageUrl)),
      _isLive(isLive), _watchedAt(watchedAt ? *watchedAt : QDateTime::currentDateTime()),
      _positionMs(positionMs) {}

WatchHistoryItem WatchHistoryItem::copyWith(long long positionMs) const {
    return WatchHistoryItem(_name, _streamUrl, _imageUrl, _isLive, QDateTime::currentDateTime(), positionMs);
}

nlohmann::ordered_json WatchHistoryItem::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["name"] = _name;
    json["streamUrl"] = _streamUrl;
    json["imageUrl"] = _imageUrl;
    json["isLive"] = _isLive;
    json["watchedAt"] = isoText(_watchedAt);
    json["positionMs"] = _positionMs;
    return json;
}

std::string WatchHistoryItem::encode() const {
    return stored_json::dump(toJson(), what);
}

WatchHistoryItem WatchHistoryItem::fromJson(const nlohmann::json& json) {
    return readItem(json);
}

WatchHistoryItem WatchHistoryItem::fromJson(const nlohmann::ordered_json& json) {
    return readItem(json);
}

WatchHistoryItem WatchHistoryItem::decode(const std::string& text) {
    return readItem(stored_json::parseObject(text, what));
}
