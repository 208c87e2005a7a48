#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace stored_json {
struct Access;
}

// The kind of a favourite; the number is what the store keeps.
enum class FavoriteType { live = 0, vod = 1, series = 2 };

// One mark: a panel id together with its kind, with what was shown when it was marked.
class FavoriteItem {
public:
    // `addedAt` absent means now.
    FavoriteItem(long long id, std::string name, std::string imageUrl, FavoriteType type,
                 std::optional<std::string> extension = {}, std::optional<QDateTime> addedAt = {});

    long long id() const { return _id; }
    const std::string& name() const { return _name; }
    const std::string& imageUrl() const { return _imageUrl; }
    FavoriteType type() const { return _type; }
    const std::optional<std::string>& extension() const { return _extension; }
    const QDateTime& addedAt() const { return _addedAt; }

    nlohmann::ordered_json toJson() const;
    std::string encode() const;
    // Strict: a value of the wrong JSON type or a "type" outside 0 to 2 throws OrvException.
    static FavoriteItem fromJson(const nlohmann::json& json);
    static FavoriteItem fromJson(const nlohmann::ordered_json& json);
    static FavoriteItem decode(const std::string& text);

    bool operator==(const FavoriteItem& other) const = default;

private:
    friend struct stored_json::Access;
    FavoriteItem() = default;
    // The stored fields, in their stored order.
    template <typename Self, typename Visit> static void eachField(Self& self, Visit&& visit) {
        visit("id", self._id);
        visit("name", self._name);
        visit("imageUrl", self._imageUrl);
        visit("type", self._type);
        visit("extension", self._extension);
        visit("addedAt", self._addedAt);
    }

    long long _id = 0;
    std::string _name;
    std::string _imageUrl;
    FavoriteType _type = FavoriteType::live;
    std::optional<std::string> _extension;
    QDateTime _addedAt;
};
