#include "models/favorite.h"

#include "core/stored_json.h"

namespace {

constexpr const char* what = "Favourite";

template <typename Json> FavoriteItem readItem(const Json& json) {
    if (!json.is_object())
        throw OrvException(std::string(what) + ": not a JSON object");
    using namespace stored_json;
    const long long type = integer(json, "type", what);
    if (type < 0 || type > 2)
        throw OrvException(std::string(what) + ": \"type\" is not 0, 1 or 2");
    return FavoriteItem(integer(json, "id", what), text(json, "name", what).value_or(""),
                        text(json, "imageUrl", what).value_or(""), FavoriteType(type),
                        text(json, "extension", what), time(json, "addedAt", what));
}

} // namespace

FavoriteItem::FavoriteItem(long long id, std::string name, std::string imageUrl, FavoriteType type,
                           std::optional<std::string> extension, std::optional<QDateTime> addedAt)
    : _id(id), _name(std::move(name)), _imageUrl(std::move(imageUrl)), _type(type),
      _extension(std::move(extension)), _addedAt(addedAt ? *addedAt : QDateTime::currentDateTime()) {}

nlohmann::ordered_json FavoriteItem::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = _id;
    json["name"] = _name;
    json["imageUrl"] = _imageUrl;
    json["type"] = int(_type);
    json["extension"] = _extension ? nlohmann::ordered_json(*_extension) : nlohmann::ordered_json();
    json["addedAt"] = isoText(_addedAt);
    return json;
}

std::string FavoriteItem::encode() const {
    return stored_json::dump(toJson(), what);
}

FavoriteItem FavoriteItem::fromJson(const nlohmann::json& json) {
    return readItem(json);
}

FavoriteItem FavoriteItem::fromJson(const nlohmann::ordered_json& json) {
    return readItem(json);
}

FavoriteItem FavoriteItem::decode(const std::string& text) {
    return readItem(stored_json::parseObject(text, what));
}
