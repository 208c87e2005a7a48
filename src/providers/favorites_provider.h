#pragma once

#include "models/favorite.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <string>
#include <vector>

class StoreThread;

// The user's favourites: loaded once from the store, answered from memory, toggled at once in
// memory and then written on the store's thread. The registry calls load() right after creating it.
//
// Each toggle is merged into the stored list inside one store transaction (only that mark is added
// or removed), so marks written meanwhile by another window are kept, and the holder then shows the
// stored list. A toggle made while load() is still reading is replayed onto the list that load()
// installs. A toggle whose write fails (the store is busy in another process, the disk is full) is
// undone in memory, so the heart shows what is stored, and `saveFailed` carries a short text for
// the user.
class FavoritesProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ itemList NOTIFY changed)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)

public:
    static constexpr const char* storeKey = "favorites";

    explicit FavoritesProvider(QObject* parent = nullptr); // the application's store thread
    explicit FavoritesProvider(StoreThread& thread, QObject* parent = nullptr);

    const std::vector<FavoriteItem>& items() const { return _items; }
    QVariantList itemList() const;
    bool isLoaded() const { return _isLoaded; }

    // Reads the stored marks once; a stored text that does not decode fails it, leaving isLoaded false.
    QCoro::Task<void> load();
    bool isFavorite(long long id, FavoriteType type) const;
    // Changes the marks in memory and notifies, then writes. A failed write undoes the change in
    // memory, notifies, emits saveFailed and passes to the caller.
    QCoro::Task<void> toggle(FavoriteItem item);

    // For the screens: type is the stored number (0 live, 1 vod, 2 series).
    Q_INVOKABLE bool isFavorite(qint64 id, int type) const;
    // { id, name, imageUrl, type, extension }; a store failure arrives through saveFailed.
    Q_INVOKABLE void toggle(const QVariantMap& item);

signals:
    void changed();
    // A toggle could not be stored and was undone; `message` is the text to show.
    void saveFailed(const QString& message);

protected:
    // Reads the stored texts. Virtual so that a test can hold the read open and act meanwhile.
    virtual QCoro::Task<std::vector<std::string>> _readStored();
    StoreThread& _thread();

private:
    enum class Intent { add, remove };
    struct PendingToggle {
        Intent intent;
        FavoriteItem item;
    };
    static void _apply(std::vector<FavoriteItem>& items, Intent intent, const FavoriteItem& item);
    static void _sortNewestFirst(std::vector<FavoriteItem>& items);
    void _adoptStored(const std::vector<std::string>& texts);

    StoreThread* _threadOverride = nullptr;
    std::vector<FavoriteItem> _items;
    bool _isLoaded = false;
    bool _loading = false;
    std::vector<PendingToggle> _pending; // toggles made while load() is reading
    int _writing = 0;                    // toggles whose write has not come back yet
};
