#pragma once

#include "models/favorite.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <string>
#include <vector>

class PreferencesStore;

// The user's favourites: loaded once from the store, answered from memory, toggled at once in
// memory and then written back. The registry calls load() right after creating it.
//
// A toggle made while load() is still reading is not lost and not overwritten: it is applied to the
// stored list at once (merged, not replacing what has not been read yet) and replayed onto the
// list that load() then installs.
class FavoritesProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ itemList NOTIFY changed)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)

public:
    static constexpr const char* storeKey = "favorites";

    explicit FavoritesProvider(QObject* parent = nullptr); // the application's store, opened on first use
    explicit FavoritesProvider(PreferencesStore& store, QObject* parent = nullptr);

    const std::vector<FavoriteItem>& items() const { return _items; }
    QVariantList itemList() const;
    bool isLoaded() const { return _isLoaded; }

    // Reads the stored marks once; a stored text that does not decode fails it, leaving isLoaded false.
    QCoro::Task<void> load();
    bool isFavorite(long long id, FavoriteType type) const;
    // Changes the marks in memory and notifies, then writes; a failed write passes to the caller.
    QCoro::Task<void> toggle(FavoriteItem item);

    // For the screens: type is the stored number (0 live, 1 vod, 2 series).
    Q_INVOKABLE bool isFavorite(qint64 id, int type) const;
    // { id, name, imageUrl, type, extension }; a store failure is not reported here.
    Q_INVOKABLE void toggle(const QVariantMap& item);

signals:
    void changed();

protected:
    // Reads the stored texts. Virtual so that a test can hold the read open and act meanwhile.
    virtual QCoro::Task<std::vector<std::string>> _readStored();
    PreferencesStore& _store();

private:
    enum class Intent { add, remove };
    struct PendingToggle {
        Intent intent;
        FavoriteItem item;
    };
    static void _apply(std::vector<FavoriteItem>& items, Intent intent, const FavoriteItem& item);
    QCoro::Task<void> _save();
    void _mergeIntoStore(Intent intent, const FavoriteItem& item);

    PreferencesStore* _storeOverride = nullptr;
    std::vector<FavoriteItem> _items;
    bool _isLoaded = false;
    bool _loading = false;
    std::vector<PendingToggle> _pending; // toggles made while load() is reading
};
