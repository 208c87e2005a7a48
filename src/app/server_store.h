#pragma once

#include "models/server.h"
#include "services/storage_service.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

// The saved servers as the login and settings screens see them: a name and an opaque id per
// server. Addresses, usernames and passwords never reach QML; the id stands for the record
// within this run.
class ServerStore : public QObject {
    Q_OBJECT

public:
    using Reconnect = std::function<void(const XtreamServer&)>;
    explicit ServerStore(Reconnect reconnect, QObject* parent = nullptr);

    // Reads the saved servers and calls `done` with [{id, name}] in stored order (most recently
    // used first). When the store fails, `done` is not called and the screen keeps its list.
    Q_INVOKABLE void getSavedServers(const QJSValue& done);
    // Removes the server, then calls `done`; on a store failure `done` is not called.
    Q_INVOKABLE void removeServer(const QString& id, const QJSValue& done);
    // Connects again with the saved record.
    Q_INVOKABLE void reconnect(const QString& id);

private:
    QCoro::Task<void> _get(QJSValue done);
    QCoro::Task<void> _remove(XtreamServer server, QJSValue done);
    QString _idFor(const XtreamServer& server);
    const XtreamServer* _find(const QString& id) const;

    Reconnect _reconnect;
    StorageService _storage;
    QHash<QString, QString> _ids;           // identity (address + username) -> id
    QHash<QString, XtreamServer> _servers;  // id -> record last read
};
