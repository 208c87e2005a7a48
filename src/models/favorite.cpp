/*
 * Converts favourites to stored JSON and back by handing the work to the stored_json helpers,
 * which serve both directions from the field list in the header.
 */
#include "models/favorite.h"

#include "core/stored_json.h"

// A kind added to FavoriteType needs this bound and its message raised too, or its number lies
// outside the range declared here.
template <> struct stored_json::EnumRange<FavoriteType> {
    static constexpr long long last = 2;
    static constexpr const char* notInRange = "is not 0, 1 or 2";
};

namespace {
constexpr const char* what = "Favourite";
} // namespace

// Without a given time the clock is read here, and equality compares that time as well.
FavoriteItem::FavoriteItem(long long id, std::string name, std::string imageUrl, FavoriteType type,
                           std::optional<std::string> extension, std::optional<QDateTime> addedAt)
    : _id(id), _name(std::move(name)), _imageUrl(std::move(imageUrl)), _type(type),
      _extension(std::move(extension)), _addedAt(addedAt ? *addedAt : QDateTime::currentDateTime()) {}

nlohmann::ordered_json FavoriteItem::toJson() const {
    return stored_json::write(*this);
}

std::string FavoriteItem::encode() const {
    return stored_json::encode(*this, what);
}

FavoriteItem FavoriteItem::fromJson(const nlohmann::json& json) {
    return stored_json::read<FavoriteItem>(json, what);
}

FavoriteItem FavoriteItem::fromJson(const nlohmann::ordered_json& json) {
    return stored_json::read<FavoriteItem>(json, what);
}

FavoriteItem FavoriteItem::decode(const std::string& text) {
    return stored_json::decode<FavoriteItem>(text, what);
}
