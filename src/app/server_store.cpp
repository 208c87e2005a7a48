/*
 * Hands QML a list of saved servers by id and resolves those ids back to full records for removal
 * and reconnecting. Ids are made while the list is read, so removeServer and reconnect do nothing
 * for an id that no earlier read produced. The storage work runs in coroutines that hold their own
 * copy of the callback and look at a QPointer after the wait, since the object may be gone by
 * then.
 */
#include "server_store.h"

#include <QJSEngine>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>

ServerStore::ServerStore(Reconnect reconnect, QObject* parent) : QObject(parent), _reconnect(std::move(reconnect)) {}

QString ServerStore::_idFor(const XtreamServer& server)
{
    // Two entries are the same server when address and username match.
    const QString identity = QString::fromStdString(server.url()) + QChar(u'\n') + QString::fromStdString(server.username());
    // An identity seen before keeps its id, so ids that QML already holds stay good when the list
    // is read again.
    auto it = _ids.find(identity);
    if (it == _ids.end())
        it = _ids.insert(identity, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Replaces the record under an unchanged id, so a reconnect uses the details read last.
    _servers.insert(it.value(), server);
    return it.value();
}

const XtreamServer* ServerStore::_find(const QString& id) const
{
    auto it = _servers.find(id);
    return it == _servers.end() ? nullptr : &it.value();
}

void ServerStore::getSavedServers(const QJSValue& done)
{
    _get(done);
}

QCoro::Task<void> ServerStore::_get(QJSValue done)
{
    QPointer<ServerStore> self(this);
    std::vector<XtreamServer> servers;
    try {
        servers = co_await _storage.getSavedServers();
    } catch (const std::exception&) {
        co_return;
    }
    if (!self)
        co_return;
    QJSEngine* engine = qjsEngine(this);
    if (!engine || !done.isCallable())
        co_return;
    QJSValue list = engine->newArray(static_cast<uint>(servers.size()));
    for (quint32 i = 0; i < servers.size(); ++i) {
        QJSValue entry = engine->newObject();
        entry.setProperty(QStringLiteral("id"), _idFor(servers[i]));
        entry.setProperty(QStringLiteral("name"), QString::fromStdString(servers[i].name()));
        list.setProperty(i, entry);
    }
    done.call({list});
}

void ServerStore::removeServer(const QString& id, const QJSValue& done)
{
    if (const XtreamServer* server = _find(id))
        _remove(*server, done);
}

// Takes the record by value, because a list read during the wait may overwrite the one in
// _servers.
QCoro::Task<void> ServerStore::_remove(XtreamServer server, QJSValue done)
{
    QPointer<ServerStore> self(this);
    try {
        co_await _storage.removeServer(std::move(server));
    } catch (const std::exception&) {
        co_return;
    }
    if (self && done.isCallable())
        done.call();
}

void ServerStore::reconnect(const QString& id)
{
    if (const XtreamServer* server = _find(id); server && _reconnect)
        _reconnect(*server);
}
