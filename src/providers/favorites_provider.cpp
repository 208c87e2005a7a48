/*
 * Keeps a list of marks in memory and mirrors each change to a stored list of encoded texts on
 * another thread. Reads are answered from `_items`; toggle() changes that list before its first
 * suspension, then awaits a job that merges the same change into the stored texts and returns the
 * result. load() fills the list once, and `_pending` bridges the toggles that arrive while it is
 * reading. `_writing` counts jobs in flight, so that an older stored result does not replace newer
 * marks in memory. State is touched on the object's side of each await; the jobs work on copies.
 */
#include "providers/favorites_provider.h"

#include "core/errors.h"
#include "services/preferences_store.h"
#include "services/store_thread.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QPointer>
#include <algorithm>

namespace {

// A mark is identified by id and type together, because the kinds are numbered separately: live 5
// and series 5 are two different marks. Name, image and time of marking play no part.
bool sameMark(const FavoriteItem& a, long long id, FavoriteType type) {
    return a.id() == id && a.type() == type;
}

// What the user reads when a mark could not be stored.
QString failureMessage(const std::exception_ptr& failure) {
    // The search is case-sensitive and runs on the full error text, before the prefix is stripped
    // for display. Either word selects the message that invites another try; other failures show
    // their own text.
    const std::string text = errorText(failure);
    if (text.find("locked") != std::string::npos || text.find("busy") != std::string::npos)
        return QStringLiteral("Favourite not saved: another window is writing. Try again.");
    return QStringLiteral("Favourite not saved: %1").arg(QString::fromStdString(stripExceptionPrefix(text)));
}

} // namespace

FavoritesProvider::FavoritesProvider(QObject* parent) : QObject(parent) {}

FavoritesProvider::FavoritesProvider(StoreThread& thread, QObject* parent)
    : QObject(parent), _threadOverride(&thread) {}

// Resolved at each call, so the shared instance is not touched by constructing the provider, but
// by the first read or write. An override is held as a plain pointer and must outlive this object.
StoreThread& FavoritesProvider::_thread() {
    return _threadOverride ? *_threadOverride : StoreThread::instance();
}

// Builds a new list at each call, in the order of `_items`. A mark without an extension carries an
// invalid QVariant, which toggle(map) turns back into "no extension", unlike an empty string.
QVariantList FavoritesProvider::itemList() const {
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

QCoro::Task<std::vector<std::string>> FavoritesProvider::_readStored() {
    // The job captures nothing, so it does not reach into this object from the store's thread.
    QFuture<std::vector<std::string>> job =
        _thread().run([](StoreThread::Session& session) { return session.store().getStringList(storeKey); });
    co_return co_await job;
}

void FavoritesProvider::_sortNewestFirst(std::vector<FavoriteItem>& items) {
    // The sort is stable: marks with an equal addedAt keep their relative order, which is the
    // stored one with the latest mark first.
    std::stable_sort(items.begin(), items.end(),
                     [](const FavoriteItem& a, const FavoriteItem& b) { return a.addedAt() > b.addedAt(); });
}

QCoro::Task<void> FavoritesProvider::load() {
    if (_isLoaded || _loading)
        co_return;
    // Set before the first suspension, so a second load() returns at the guard above, and toggles
    // know that they must be recorded for replay.
    _loading = true;
    // Decoding goes into a local list, so a text that fails halfway leaves `_items` as it was.
    // Both flags then end false, and load() may be called again.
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
    // Sorting comes before the replay, so replayed additions end up in front. With A stored and B
    // marked during the read, [A] becomes [B, A]; had the read already seen B, _apply removes that
    // copy first and B still appears once.
    _sortNewestFirst(loaded);
    // Toggles made while reading are stored after the read; repeat them on what was read.
    for (const auto& pending : _pending)
        _apply(loaded, pending.intent, pending.item);
    _pending.clear();
    _items = std::move(loaded);
    _isLoaded = true;
    _loading = false;
    emit changed();
}

bool FavoritesProvider::isFavorite(long long id, FavoriteType type) const {
    return std::any_of(_items.begin(), _items.end(),
                       [&](const FavoriteItem& i) { return sameMark(i, id, type); });
}

bool FavoritesProvider::isFavorite(qint64 id, int type) const {
    // The range is checked before the cast, so a number outside the enum answers false instead of
    // becoming an invalid FavoriteType.
    return type >= 0 && type <= 2 && isFavorite((long long)id, FavoriteType(type));
}

void FavoritesProvider::_apply(std::vector<FavoriteItem>& items, Intent intent, const FavoriteItem& item) {
    // Removing first, for both intents, makes this repeatable: applying the same addition twice
    // leaves one mark, at the front, and removing an absent mark does nothing.
    std::erase_if(items, [&](const FavoriteItem& i) { return sameMark(i, item.id(), item.type()); });
    if (intent == Intent::add)
        items.insert(items.begin(), item);
}

void FavoritesProvider::_adoptStored(const std::vector<std::string>& texts) {
    std::vector<FavoriteItem> stored;
    stored.reserve(texts.size());
    try {
        for (const auto& text : texts)
            stored.push_back(FavoriteItem::decode(text));
    } catch (const std::exception&) {
        return; // the merge itself decoded every entry; keep what is shown
    }
    // Stored order is the order of marking (each mark goes first), as in memory.
    if (stored == _items)
        return;
    _items = std::move(stored);
    emit changed();
}

QCoro::Task<void> FavoritesProvider::toggle(FavoriteItem item) {
    // The direction is decided once, from what memory shows, and the job carries it along. The
    // stored list is therefore set to this outcome rather than flipped, even if it already differs
    // from memory.
    const Intent intent = isFavorite(item.id(), item.type()) ? Intent::remove : Intent::add;
    // What the heart goes back to when the write fails.
    std::optional<FavoriteItem> held;
    for (const auto& i : _items)
        if (sameMark(i, item.id(), item.type()))
            held = i;
    _apply(_items, intent, item);
    emit changed();
    if (_loading)
        _pending.push_back({intent, item});

    // Only this mark changes in the stored list; marks written by another window meanwhile stay.
    QFuture<std::vector<std::string>> job = _thread().run([intent, item](StoreThread::Session& session) {
        std::vector<std::string> result;
        // The callback works on the list as stored at that moment. An entry that fails to decode
        // throws out of it, and the toggle then takes the failure path below.
        session.store().updateStringList(storeKey, [&](std::vector<std::string> texts) {
            std::erase_if(texts, [&](const std::string& text) {
                return sameMark(FavoriteItem::decode(text), item.id(), item.type());
            });
            if (intent == Intent::add)
                texts.insert(texts.begin(), item.encode());
            result = texts;
            return texts;
        });
        // Announced after the update has returned; an update that throws skips this.
        session.announce(storeKey);
        return result;
    });
    // The provider may be destroyed while the write runs, so members are used again only after
    // this pointer has been checked.
    QPointer<FavoritesProvider> self(this);
    // With A and B toggled quickly, A's result may lack B. The count is still 1 when A returns, so
    // that list is not shown; B's return brings it to 0 and its list is adopted.
    ++_writing;
    std::exception_ptr failure;
    std::vector<std::string> stored;
    try {
        stored = co_await job;
    } catch (...) {
        // Kept for later, because the undo and the signals must run before the error is passed on.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    --_writing;
    if (!failure) {
        // Show the stored list (with other windows' marks) once no other toggle is on its way.
        if (_isLoaded && _writing == 0)
            _adoptStored(stored);
        co_return;
    }
    // Undo in memory, so that the heart shows what is stored.
    std::erase_if(_pending, [&](const PendingToggle& p) { return sameMark(p.item, item.id(), item.type()); });
    std::erase_if(_items, [&](const FavoriteItem& i) { return sameMark(i, item.id(), item.type()); });
    // A failed addition needs only the erase above. A failed removal puts back the copy taken
    // before the change, and sorting by addedAt returns it to its place.
    if (intent == Intent::remove && held) {
        _items.push_back(*held);
        _sortNewestFirst(_items);
    }
    emit changed();
    // Emitted after the undo, so a handler that asks isFavorite() gets the restored answer.
    emit saveFailed(failureMessage(failure));
    std::rethrow_exception(failure);
}

void FavoritesProvider::toggle(const QVariantMap& map) {
    const int type = map.value(QStringLiteral("type")).toInt();
    // An unknown type is ignored without a signal. A map without a type reads as 0, which is live.
    if (type < 0 || type > 2)
        return;
    const QVariant extension = map.value(QStringLiteral("extension"));
    FavoriteItem item(map.value(QStringLiteral("id")).toLongLong(),
                      map.value(QStringLiteral("name")).toString().toStdString(),
                      map.value(QStringLiteral("imageUrl")).toString().toStdString(), FavoriteType(type),
                      extension.isNull() || !extension.isValid()
                          ? std::nullopt
                          : std::optional(extension.toString().toStdString()));
    // Screens do not wait for the write; a failure reaches the user through saveFailed.
    [](FavoritesProvider* self, FavoriteItem item) -> QCoro::Task<void> {
        // The provider and item are parameters, not captures: parameters live in the coroutine's
        // frame, whereas captures would vanish with the temporary lambda at the first suspension.
        // The catch is needed because toggle() rethrows after reporting.
        try {
            co_await self->toggle(std::move(item));
        } catch (...) {
        }
    }(this, std::move(item));
}
