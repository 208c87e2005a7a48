/*
 * Mirrors the stored servers as rows for QML and turns a row id back into its record for removing
 * or connecting. Store writes drive the refresh: removeServer changes only the store, and the
 * written signal then leads through reload to load, which replaces all rows at once. Connecting is
 * left to the callback given at construction.
 */
#include "providers/saved_servers.h"

#include "services/store_thread.h"

#include <QPointer>
#include <QUuid>

SavedServers::SavedServers(Reconnect reconnect, QObject* parent)
    : SavedServers(std::move(reconnect), StoreThread::instance(), parent) {}

SavedServers::SavedServers(Reconnect reconnect, StoreThread& thread, QObject* parent)
    : QAbstractListModel(parent), _reconnect(std::move(reconnect)), _storage(thread) {
    // Connected before the first read, so a write that lands while that read is running still
    // triggers a newer one.
    connect(&thread, &StoreThread::written, this, [this](const QString& key) {
        if (key == QLatin1String(StorageService::savedServersKey))
            reload();
    });
    reload();
}

int SavedServers::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant SavedServers::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_rows.size()))
        return {};
    const Row& row = _rows[std::size_t(index.row())];
    switch (role) {
    case idRole:
        return row.id;
    case nameRole:
    case Qt::DisplayRole:
        return QString::fromStdString(row.entry.source.name());
    case lockedRole:
        return row.entry.locked;
    default:
        return {};
    }
}

QHash<int, QByteArray> SavedServers::roleNames() const {
    return {{idRole, "serverId"}, {nameRole, "name"}, {lockedRole, "locked"}};
}

// An identity keeps its id across reloads, so an id held by a delegate still finds its row after
// the list is rebuilt.
QString SavedServers::_idFor(const SavedSource& source) {
    const QString identity = QString::fromStdString(source.identity());
    auto it = _ids.find(identity);
    if (it == _ids.end())
        it = _ids.insert(identity, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return it.value();
}

// The pointer leads into _rows and is valid only until load replaces them.
const SavedServers::Row* SavedServers::_find(const QString& id) const {
    for (const Row& row : _rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

void SavedServers::reload() {
    [[maybe_unused]] auto reading = load();
}

QCoro::Task<void> SavedServers::load() {
    QPointer<SavedServers> self(this);
    const int ticket = ++_reading;
    std::vector<SavedSourceEntry> entries;
    try {
        entries = co_await _storage.getSavedSourceEntries();
    } catch (const std::exception&) {
        co_return; // the list keeps what it showed
    }
    // The model may be gone after the wait, so self is tested before any member is touched. With
    // two reads running, _reading is 2: the answer with ticket 1 is dropped, whichever arrives
    // first.
    if (!self || ticket != _reading)
        co_return; // a later read is on its way
    std::vector<Row> rows;
    rows.reserve(entries.size());
    // Braced initialisers run left to right, so the id is taken before the entry is moved from.
    for (auto& entry : entries)
        rows.push_back({_idFor(entry.source), std::move(entry)});
    const bool countChanges = rows.size() != _rows.size();
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void SavedServers::removeServer(const QString& id) {
    // _remove takes the record by value, because the row may be replaced while the removal waits.
    if (const Row* row = _find(id)) [[maybe_unused]]
        auto removing = _remove(row->entry.source);
}

QCoro::Task<void> SavedServers::_remove(SavedSource source) {
    try {
        co_await _storage.removeSource(std::move(source));
    } catch (const std::exception&) {
        // The list stays as stored; nothing is shown.
    }
}

void SavedServers::reconnect(const QString& id) {
    const Row* row = _find(id);
    if (row && !row->entry.locked && _reconnect)
        _reconnect(row->entry.source);
}

void SavedServers::unlock(const QString& id, const QString& password) {
    const Row* row = _find(id);
    if (!row || password.isEmpty() || !_reconnect)
        return;
    // Only the password is new: the pinned certificate and the rest of the entry stay its own.
    _reconnect(row->entry.source.withSecret(password.toStdString()));
}
