#include "services/preferences_store.h"

#include "core/errors.h"
#include "services/app_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

QString nextConnectionName() {
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("orv-preferences-%1").arg(++counter);
}

QString errorDetail(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

std::vector<std::string> decodeList(const std::string& key, const std::string& text) {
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

std::string encodeList(const std::string& key, const std::vector<std::string>& values) {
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

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

// An immediate transaction: it takes the write lock at its start, so no other writer (in this or
// another process) can slip in between a read and the write that depends on it.
class PreferencesStore::Transaction {
public:
    explicit Transaction(PreferencesStore& store) : _store(store) {
        _store._exec(QStringLiteral("BEGIN IMMEDIATE"), "start a write");
    }
    ~Transaction() {
        if (!_done) {
            QSqlQuery query(QSqlDatabase::database(_store._connectionName, false));
            query.exec(QStringLiteral("ROLLBACK"));
        }
    }
    void commit() {
        _store._exec(QStringLiteral("COMMIT"), "save a change");
        _done = true;
    }

private:
    PreferencesStore& _store;
    bool _done = false;
};

PreferencesStore::PreferencesStore(const QString& filePath, Options options)
    : _filePath(filePath), _connectionName(nextConnectionName()) {
    const QFileInfo info(filePath);
    if (!makePrivateDirectory(info.absolutePath()))
        _fail("open the preferences store", QStringLiteral("cannot create its folder"));
    // A new store stays empty until its first statement below; another process (a second window)
    // opening meanwhile would take it for a damaged one. Opening is therefore one process at a
    // time; the lock file goes away when this constructor returns.
    QLockFile opening(filePath + QStringLiteral(".lock"));
    if (!opening.lock())
        _fail("open the preferences store", QStringLiteral("cannot take its lock file"));
    const QFileInfo existing(filePath); // as it is now that no other process is opening it
    if (existing.isFile() && existing.size() == 0)
        _fail("open the preferences store", QStringLiteral("the file is empty"));
    // SQLite gives its journal files the mode of the main file, so 0600 here covers them too.
    if (!existing.exists() || existing.isFile())
        if (!makePrivateFile(filePath))
            _fail("open the preferences store", QStringLiteral("cannot create the file"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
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

PreferencesStore::PreferencesStore(const QString& filePath) : PreferencesStore(filePath, Options{}) {}

std::unique_ptr<PreferencesStore> PreferencesStore::openOrRecover(const QString& filePath, QString* notice) {
    return openOrRecover(filePath, notice, Options{});
}

PreferencesStore::~PreferencesStore() {
    {
        QSqlDatabase db = QSqlDatabase::database(_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(_connectionName);
}

namespace {

QMutex recoveryMutex;
QHash<QString, QString> recoveryNotices; // by file; guarded by recoveryMutex

// Is the open failure one of a damaged file, rather than of the folder or the disk?
bool isDamage(const QString& filePath, const std::string& message) {
    const QFileInfo info(filePath);
    if (!info.isFile())
        return false;
    if (info.size() == 0)
        return true;
    for (const char* sign : {"not a database", "malformed", "the file is empty"})
        if (message.find(sign) != std::string::npos)
            return true;
    return false;
}

} // namespace

std::unique_ptr<PreferencesStore> PreferencesStore::openOrRecover(const QString& filePath, QString* notice,
                                                                  Options options) {
    // Two connections of this process may open at once; one of them moves the damaged file.
    QMutexLocker lock(&recoveryMutex);
    try {
        return std::make_unique<PreferencesStore>(filePath, options);
    } catch (const OrvException& e) {
        if (!isDamage(filePath, e.message()))
            throw;
        const bool empty = QFileInfo(filePath).size() == 0;
        const QString aside = filePath + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(filePath, aside))
            throw;
        for (const QString& journal : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            if (QFile::exists(filePath + journal) && !QFile::rename(filePath + journal, aside + journal))
                QFile::remove(filePath + journal);
        auto store = std::make_unique<PreferencesStore>(filePath, options);
        QString& recoveryNotice = recoveryNotices[filePath];
        recoveryNotice = (empty ? QStringLiteral("The saved data file was empty. ")
                                : QStringLiteral("The saved data file was damaged. ")) +
                         QStringLiteral("Saved servers, favourites and history start afresh; the old file "
                                        "was kept as %1.")
                             .arg(QFileInfo(aside).fileName());
        if (notice)
            *notice = recoveryNotice;
        return store;
    }
}

QString PreferencesStore::lastRecoveryNotice(const QString& filePath) {
    QMutexLocker lock(&recoveryMutex);
    return recoveryNotices.value(filePath);
}

PreferencesStore& PreferencesStore::instance() {
    // A failed open leaves the pointer empty, so the next call tries again. The store closes with
    // the application object, while Qt's connection registry still exists.
    static std::unique_ptr<PreferencesStore> store;
    if (!store) {
        store = openOrRecover(QDir(dataDirectory()).filePath(QStringLiteral("preferences.sqlite")), nullptr);
        qAddPostRoutine([] { store.reset(); });
    }
    return *store;
}

void PreferencesStore::_fail(const char* what, const QString& detail) const {
    throw OrvException("Could not " + std::string(what) + " (" +
                       QDir::toNativeSeparators(_filePath).toStdString() + "): " + detail.toStdString());
}

void PreferencesStore::_exec(const QString& sql, const char* what) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    if (!query.exec(sql))
        _fail(what, errorDetail(query.lastError()));
}

std::optional<std::string> PreferencesStore::_read(const std::string& key) {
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

void PreferencesStore::_write(const std::string& key, const std::string& value) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral("INSERT INTO preferences (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    query.addBindValue(QString::fromStdString(key));
    query.addBindValue(bytes(value));
    if (!query.exec())
        _fail("write the preferences store", errorDetail(query.lastError()));
}

std::optional<std::string> PreferencesStore::getString(const std::string& key) {
    return _read(key);
}

void PreferencesStore::setString(const std::string& key, const std::string& value) {
    Transaction transaction(*this);
    _write(key, value);
    transaction.commit();
}

std::vector<std::string> PreferencesStore::getStringList(const std::string& key) {
    const auto text = _read(key);
    return text ? decodeList(key, *text) : std::vector<std::string>{};
}

void PreferencesStore::setStringList(const std::string& key, const std::vector<std::string>& values) {
    const std::string text = encodeList(key, values);
    Transaction transaction(*this);
    _write(key, text);
    transaction.commit();
}

void PreferencesStore::updateStringList(
    const std::string& key, const std::function<std::vector<std::string>(std::vector<std::string>)>& change) {
    Transaction transaction(*this);
    const auto text = _read(key);
    auto values = change(text ? decodeList(key, *text) : std::vector<std::string>{});
    _write(key, encodeList(key, values));
    transaction.commit();
}

void PreferencesStore::checkpoint() {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); // best effort: a reader may hold it off
}

void PreferencesStore::remove(const std::string& key) {
    Transaction transaction(*this);
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM preferences WHERE key = ?"));
    query.addBindValue(QString::fromStdString(key));
    if (!query.exec())
        _fail("write the preferences store", errorDetail(query.lastError()));
    transaction.commit();
}
