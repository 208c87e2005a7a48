#include "services/preferences_store.h"

#include "services/app_paths.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

QString nextConnectionName()
{
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("orv-preferences-%1").arg(++counter);
}

QString errorDetail(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

std::vector<std::string> decodeList(const std::string& key, const std::string& text)
{
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw OrvException("The stored value of \"" + key + "\" is not a list of texts");
    }
    if (!json.is_array())
        throw OrvException("The stored value of \"" + key + "\" is not a list of texts");
    std::vector<std::string> values;
    values.reserve(json.size());
    for (auto& element : json) {
        if (!element.is_string())
            throw OrvException("The stored value of \"" + key + "\" is not a list of texts");
        values.push_back(std::move(element.get_ref<std::string&>()));
    }
    return values;
}

std::string encodeList(const std::string& key, const std::vector<std::string>& values)
{
    nlohmann::json json = nlohmann::json::array();
    for (const auto& value : values)
        json.push_back(value);
    try {
        return json.dump();
    } catch (const nlohmann::json::exception&) {
        // Only invalid UTF-8 fails here; refusing is better than storing a changed text.
        throw OrvException("A value for \"" + key + "\" is not valid UTF-8 text");
    }
}

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

// An immediate transaction: it takes the write lock at its start, so no other writer (in this or
// another process) can slip in between a read and the write that depends on it.
class PreferencesStore::Transaction {
public:
    explicit Transaction(PreferencesStore& store) : _store(store)
    {
        _store._exec(QStringLiteral("BEGIN IMMEDIATE"), "start a write");
    }
    ~Transaction()
    {
        if (!_done) {
            QSqlQuery query(QSqlDatabase::database(_store._connectionName, false));
            query.exec(QStringLiteral("ROLLBACK"));
        }
    }
    void commit()
    {
        _store._exec(QStringLiteral("COMMIT"), "save a change");
        _done = true;
    }

private:
    PreferencesStore& _store;
    bool _done = false;
};

PreferencesStore::PreferencesStore(const QString& filePath)
    : _filePath(filePath), _connectionName(nextConnectionName())
{
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath()))
        _fail("open the preferences store", QStringLiteral("cannot create its folder"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString detail = errorDetail(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(_connectionName);
            _fail("open the preferences store", detail);
        }
    }
    try {
        // The first statement reads the header: a file that is not a database fails here.
        QSqlQuery query(QSqlDatabase::database(_connectionName, false));
        if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next())
            _fail("open the preferences store", errorDetail(query.lastError()));
        if (query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
            _fail("open the preferences store", QStringLiteral("write-ahead journal not available"));
        query.finish();
        // FULL: a write that returned is on disk, also across a power failure.
        _exec(QStringLiteral("PRAGMA synchronous=FULL"), "open the preferences store");
        // Replaced values are zeroed rather than left in free space: older entries may have held a
        // password or a stream address in the clear.
        _exec(QStringLiteral("PRAGMA secure_delete=ON"), "open the preferences store");
        _exec(QStringLiteral("CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, "
                             "value BLOB NOT NULL)"),
              "open the preferences store");
        QSqlQuery check(QSqlDatabase::database(_connectionName, false));
        if (!check.exec(QStringLiteral("SELECT count(*) FROM preferences")) || !check.next())
            _fail("open the preferences store", errorDetail(check.lastError()));
    } catch (...) {
        QSqlDatabase::database(_connectionName, false).close();
        QSqlDatabase::removeDatabase(_connectionName);
        throw;
    }
}

PreferencesStore::~PreferencesStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(_connectionName);
}

PreferencesStore& PreferencesStore::instance()
{
    // A failed open leaves the pointer empty, so the next call tries again. The store closes with
    // the application object, while Qt's connection registry still exists.
    static std::unique_ptr<PreferencesStore> store;
    if (!store) {
        store = std::make_unique<PreferencesStore>(
            QDir(dataDirectory()).filePath(QStringLiteral("preferences.sqlite")));
        qAddPostRoutine([] { store.reset(); });
    }
    return *store;
}

void PreferencesStore::_fail(const char* what, const QString& detail) const
{
    throw OrvException("Could not " + std::string(what) + " (" +
                       QDir::toNativeSeparators(_filePath).toStdString() + "): " + detail.toStdString());
}

void PreferencesStore::_exec(const QString& sql, const char* what)
{
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    if (!query.exec(sql))
        _fail(what, errorDetail(query.lastError()));
}

std::optional<std::string> PreferencesStore::_read(const std::string& key)
{
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral("SELECT value FROM preferences WHERE key = ?"));
    query.addBindValue(QString::fromStdString(key));
    if (!query.exec())
        _fail("read the preferences store", errorDetail(query.lastError()));
    if (!query.next()) {
        if (query.lastError().isValid())
            _fail("read the preferences store", errorDetail(query.lastError()));
        return std::nullopt;
    }
    const QByteArray value = query.value(0).toByteArray();
    query.finish();
    return std::string(value.constData(), std::size_t(value.size()));
}

void PreferencesStore::_write(const std::string& key, const std::string& value)
{
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral("INSERT INTO preferences (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    query.addBindValue(QString::fromStdString(key));
    query.addBindValue(bytes(value));
    if (!query.exec())
        _fail("write the preferences store", errorDetail(query.lastError()));
}

std::optional<std::string> PreferencesStore::getString(const std::string& key)
{
    return _read(key);
}

void PreferencesStore::setString(const std::string& key, const std::string& value)
{
    Transaction transaction(*this);
    _write(key, value);
    transaction.commit();
}

std::vector<std::string> PreferencesStore::getStringList(const std::string& key)
{
    const auto text = _read(key);
    return text ? decodeList(key, *text) : std::vector<std::string>{};
}

void PreferencesStore::setStringList(const std::string& key, const std::vector<std::string>& values)
{
    const std::string text = encodeList(key, values);
    Transaction transaction(*this);
    _write(key, text);
    transaction.commit();
}

void PreferencesStore::updateStringList(
    const std::string& key, const std::function<std::vector<std::string>(std::vector<std::string>)>& change)
{
    Transaction transaction(*this);
    const auto text = _read(key);
    auto values = change(text ? decodeList(key, *text) : std::vector<std::string>{});
    _write(key, encodeList(key, values));
    transaction.commit();
}

void PreferencesStore::checkpoint()
{
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); // best effort: a reader may hold it off
}

void PreferencesStore::remove(const std::string& key)
{
    Transaction transaction(*this);
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM preferences WHERE key = ?"));
    query.addBindValue(QString::fromStdString(key));
    if (!query.exec())
        _fail("write the preferences store", errorDetail(query.lastError()));
    transaction.commit();
}
