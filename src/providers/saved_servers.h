#pragma once

#include "models/saved_source.h"
#include "services/storage_service.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class StoreThread;

// The saved sources as the login and settings screens list them, one model for both. Each row has
// an opaque `serverId` (standing for the record within this run), the `name`, and `locked` when the
// password was sealed under a key this machine no longer has. Addresses, usernames and passwords
// never reach QML.
//
// The list is read when the model is made, and again after every change of the saved servers in
// the store (a connect that saved one, a delete), so a server saved by the first login is listed at
// once on every screen. A read that fails leaves the list as it was.
class SavedServers : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { idRole = Qt::UserRole + 1, nameRole, lockedRole };
    // `reconnect` connects with a saved record (its password, or the one typed for a locked entry).
    using Reconnect = std::function<void(const SavedSource&)>;

    explicit SavedServers(Reconnect reconnect, QObject* parent = nullptr); // the application's store
    SavedServers(Reconnect reconnect, StoreThread& thread, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }

    // Reads the list again (done by itself after store changes).
    Q_INVOKABLE void reload();
    // Removes the saved server; the list follows once the store is written.
    Q_INVOKABLE void removeServer(const QString& id);
    // Connects with the saved record; does nothing for a locked entry.
    Q_INVOKABLE void reconnect(const QString& id);
    // Connects with the saved address and username and a password typed again (for a locked
    // entry); a successful connect saves it sealed under the current key.
    Q_INVOKABLE void unlock(const QString& id, const QString& password);

    // Completes when the list has been read (tests).
    QCoro::Task<void> load();

signals:
    void countChanged();

private:
    struct Row {
        QString id;
        SavedSourceEntry entry;
    };
    QCoro::Task<void> _remove(SavedSource source);
    QString _idFor(const SavedSource& source);
    const Row* _find(const QString& id) const;

    Reconnect _reconnect;
    StorageService _storage;
    std::vector<Row> _rows;
    QHash<QString, QString> _ids; // the source's identity -> id, stable for the run
    int _reading = 0;             // reads on their way; only the last one's answer is shown
};
