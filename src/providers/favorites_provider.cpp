#include "providers/favorites_provider.h"

#include "core/iso_time.h"
#include "services/preferences_store.h"

#include <QDateTime>
#include <algorithm>

namespace {

bool sameMark(const FavoriteItem& a, long long id, FavoriteType type)
{
    return a.id() == id && a.type() == type;
}

} // namespace

FavoritesProvider::FavoritesProvider(QObject* parent) : QObject(parent) {}

FavoritesProvider::FavoritesProvider(PreferencesStore& store, QObject* parent)
    : QObject(parent), _storeOverride(&store)
{
}

PreferencesStore& FavoritesProvider::_store()
{
    return _storeOverride ? *_storeOverride : PreferencesStore::instance();
}

QVariantList FavoritesProvider::itemList() const
{
    QVariantList list;
    list.reserve(qsizetype(_items.size()));
    for (const auto& item : _items) {
        list.push_back(QVariantMap{
            {QStringLiteral("id"), qint64(item.id())},
            {QStringLiteral("name"), QString::fromStdString(item.name())},
            {QStringLiteral("imageUrl"), QString::fromStdString(item.imageUrl())},
            {QStringLiteral("type"), int(item.type())},
            {QStringLiteral("extension"),
             item.extension() ? QVariant(QString::fromStdString(*item.extension())) : QVariant()},
            {QStringLiteral("addedAt"), item.addedAt()},
        });
    }
    return list;
}

QCoro::Task<std::vector<std::string>> FavoritesProvider::_readStored()
{
    co_return _store().getStringList(storeKey);
}

QCoro::Task<void> FavoritesProvider::load()
{
    if (_isLoaded || _loading)
        co_return;
    _loading = true;
    std::vector<FavoriteItem> loaded;
    try {
        const auto texts = co_await _readStored();
        loaded.reserve(texts.size());
        for (const auto& text : texts)
            loaded.push_back(FavoriteItem::decode(text));
    } catch (...) {
        _loading = false;
        _pending.clear();
        throw;
    }
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const FavoriteItem& a, const FavoriteItem& b) { return a.addedAt() > b.addedAt(); });
    // Toggles made while reading are already in the store; repeat them on what was read.
    for (const auto& pending : _pending)
        _apply(loaded, pending.intent, pending.item);
    _pending.clear();
    _items = std::move(loaded);
    _isLoaded = true;
    _loading = false;
    emit changed();
}

bool FavoritesProvider::isFavorite(long long id, FavoriteType type) const
{
    return std::any_of(_items.begin(), _items.end(),
                       [&](const FavoriteItem& i) { return sameMark(i, id, type); });
}

bool FavoritesProvider::isFavorite(qint64 id, int type) const
{
    return type >= 0 && type <= 2 && isFavorite((long long)id, FavoriteType(type));
}

void FavoritesProvider::_apply(std::vector<FavoriteItem>& items, Intent intent, const FavoriteItem& item)
{
    std::erase_if(items, [&](const FavoriteItem& i) { return sameMark(i, item.id(), item.type()); });
    if (intent == Intent::add)
        items.insert(items.begin(), item);
}

QCoro::Task<void> FavoritesProvider::toggle(FavoriteItem item)
{
    const Intent intent = isFavorite(item.id(), item.type()) ? Intent::remove : Intent::add;
    _apply(_items, intent, item);
    emit changed();
    if (_isLoaded) {
        co_await _save();
        co_return;
    }
    // Not loaded yet: writing the in-memory list would replace marks that have not been read.
    if (_loading)
        _pending.push_back({intent, item});
    _mergeIntoStore(intent, item);
}

void FavoritesProvider::toggle(const QVariantMap& map)
{
    const int type = map.value(QStringLiteral("type")).toInt();
    if (type < 0 || type > 2)
        return;
    const QVariant extension = map.value(QStringLiteral("extension"));
    FavoriteItem item(map.value(QStringLiteral("id")).toLongLong(),
                      map.value(QStringLiteral("name")).toString().toStdString(),
                      map.value(QStringLiteral("imageUrl")).toString().toStdString(), FavoriteType(type),
                      extension.isNull() || !extension.isValid()
                          ? std::nullopt
                          : std::optional(extension.toString().toStdString()));
    // Screens do not wait for the write; the task finishes on its own.
    [](FavoritesProvider* self, FavoriteItem item) -> QCoro::Task<void> {
        try {
            co_await self->toggle(std::move(item));
        } catch (...) {
        }
    }(this, std::move(item));
}

void FavoritesProvider::_mergeIntoStore(Intent intent, const FavoriteItem& item)
{
    _store().updateStringList(storeKey, [&](std::vector<std::string> texts) {
        // Other entries keep their stored text exactly; each is decoded only to know its mark.
        std::erase_if(texts, [&](const std::string& text) {
            const FavoriteItem stored = FavoriteItem::decode(text);
            return sameMark(stored, item.id(), item.type());
        });
        if (intent == Intent::add)
            texts.insert(texts.begin(), item.encode());
        return texts;
    });
}

QCoro::Task<void> FavoritesProvider::_save()
{
    std::vector<std::string> texts;
    texts.reserve(_items.size());
    for (const auto& item : _items)
        texts.push_back(item.encode());
    _store().setStringList(storeKey, texts);
    co_return;
}
