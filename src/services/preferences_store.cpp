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
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>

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

namespace {

QMutex recoveryMutex;                    // one recovery or reopening at a time in this process
QHash<QString, QString> recoveryNotices; // by file; guarded by recoveryMutex
QSet<QString> checkedFiles;              // files checked whole in this run; guarded by recoveryMutex

// What SQLite says of a file that is damaged or no longer a database.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

// A read, a write or the whole-file check met a damaged file.
class StoreDamage : public OrvException {
public:
    using OrvException::OrvException;
};

std::optional<std::pair<unsigned long long, unsigned long long>> identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair<unsigned long long, unsigned long long>(info.st_dev, info.st_ino);
}

sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Is the open failure one of a damaged file, rather than of the folder or the disk?
bool isDamage(const QString& filePath, const OrvException& failure) {
    if (dynamic_cast<const StoreDamage*>(&failure))
        return true;
    const QFileInfo info(filePath);
    if (!info.isFile())
        return false;
    if (info.size() == 0)
        return true;
    for (const char* sign : {"not a database", "malformed", "the file is empty"})
        if (failure.message().find(sign) != std::string::npos)
            return true;
    return false;
}

// "<file>.damaged-<time>", made unique should two recoveries fall in the same second.
QString asideName(const QString& filePath) {
    const QString base = filePath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

const QString journalSuffixes[] = {QStringLiteral("-wal"), QStringLiteral("-shm")};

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

PreferencesStore::PreferencesStore(const QString& filePath, Options options, Unopened)
    : _filePath(filePath), _connectionName(nextConnectionName()), _options(options) {}

PreferencesStore::PreferencesStore(const QString& filePath, Options options)
    : PreferencesStore(filePath, options, Unopened{}) {
    _open();
}

PreferencesStore::PreferencesStore(const QString& filePath) : PreferencesStore(filePath, Options{}) {}

PreferencesStore::~PreferencesStore() {
    _close(_isStillTheFile());
}

void PreferencesStore::_open() {
    const QFileInfo info(_filePath);
    if (!makePrivateDirectory(info.absolutePath()))
        _fail("open the preferences store", QStringLiteral("cannot create its folder"));
    // A new store stays empty until its first statement below; another process (a second window)
    // opening meanwhile would take it for a damaged one. Opening is therefore one process at a
    // time; the lock file goes away when this function returns.
    QLockFile opening(_filePath + QStringLiteral(".lock"));
    if (!opening.lock())
        _fail("open the preferences store", QStringLiteral("cannot take its lock file"));
    const QFileInfo existing(_filePath); // as it is now that no other process is opening it
    if (existing.isFile() && existing.size() == 0)
        _fail("open the preferences store", QStringLiteral("the file is empty"));
    // SQLite gives its journal files the mode of the main file, so 0600 here covers them too.
    if (!existing.exists() || existing.isFile())
        if (!makePrivateFile(_filePath))
            _fail("open the preferences store", QStringLiteral("cannot create the file"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
        db.setDatabaseName(_filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(_options.busyTimeoutMs));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(_connectionName);
            _failOn("open the preferences store", error);
        }
    }
    try {
        // The first statement reads the header: a file that is not a database fails here.
        QSqlQuery query(QSqlDatabase::database(_connectionName, false));
        if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next())
            _failOn("open the preferences store", query.lastError());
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
            _failOn("open the preferences store", check.lastError());
    } catch (...) {
        _close(false); // a damaged file stays exactly as it is
        throw;
    }
    _identity = identityOf(_filePath);
}

// Closing the last connection normally moves the journal into the file and deletes the journal
// by its name. Without `checkpoint` both stay as they are: the file is damaged (kept as it is), or
// another file has taken its name (whose journal has that name now).
void PreferencesStore::_close(bool checkpoint) {
    {
        QSqlDatabase db = QSqlDatabase::database(_connectionName, false);
        if (db.isValid() && db.isOpen()) {
            if (!checkpoint)
                if (sqlite3* handle = handleOf(db))
                    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(_connectionName);
    _identity.reset();
}

bool PreferencesStore::_isStillTheFile() const {
    return _identity && identityOf(_filePath) == _identity;
}

void PreferencesStore::_followReplacedFile() {
    if (_isStillTheFile())
        return;
    QMutexLocker lock(&recoveryMutex);
    if (_isStillTheFile())
        return;
    _close(false);
    _open();
}

// Throws StoreDamage when the check finds damage or meets it; a check that cannot run for another
// reason (the file busy) throws that failure.
void PreferencesStore::_checkWhole() {
    QSqlQuery check(QSqlDatabase::database(_connectionName, false));
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next())
        _failOn("check the preferences store", check.lastError());
    const QString first = check.value(0).toString();
    if (first != QLatin1String("ok") || check.next())
        throw StoreDamage("Could not check the preferences store (" +
                          QDir::toNativeSeparators(_filePath).toStdString() + "): " + first.toStdString());
}

// Under recoveryMutex. The damaged file and its journal are kept as they are under another name;
// a fresh store takes the name with what could still be read from them.
void PreferencesStore::_replaceDamaged(bool wasEmpty) {
    _close(false);
    const QString aside = asideName(_filePath);
    if (!QFile::rename(_filePath, aside))
        _fail("set the damaged preferences store aside", QStringLiteral("cannot rename it"));
    QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner); // like every file here
    // The journal goes with the file when it holds anything; its index (-shm) is rebuilt from it.
    const QString journal = _filePath + journalSuffixes[0];
    if (QFileInfo(journal).size() == 0 || !QFile::rename(journal, aside + journalSuffixes[0]))
        QFile::remove(journal);
    QFile::remove(_filePath + journalSuffixes[1]);
    _open();
    const bool rescued = !wasEmpty && _rescueFrom(aside);
    const QString kept = QFileInfo(aside).fileName();
    recoveryNotices[_filePath] =
        wasEmpty ? QStringLiteral("The saved data file was empty. Saved servers, favourites and history "
                                  "start afresh; the old file was kept as %1.")
                       .arg(kept)
        : rescued ? QStringLiteral("The saved data file was damaged. What could still be read of saved "
                                   "servers, favourites and history was carried over; the old file was "
                                   "kept as %1.")
                        .arg(kept)
                  : QStringLiteral("The saved data file was damaged. Saved servers, favourites and history "
                                   "start afresh; the old file was kept as %1.")
                        .arg(kept);
}

// Copies into this (fresh) store every entry of the kept file that can still be read: those of the
// table as far as it reads, then those its key index still finds (entries beyond a damaged page of
// the table). Read from a copy, so that the kept file stays exactly as it was. True when an entry
// was carried over.
bool PreferencesStore::_rescueFrom(const QString& keptFile) {
    const QString copy = _filePath + QStringLiteral(".rescue");
    const auto removeCopy = [&] {
        QFile::remove(copy);
        for (const QString& journal : journalSuffixes)
            QFile::remove(copy + journal);
    };
    removeCopy();
    if (!QFile::copy(keptFile, copy))
        return false;
    if (QFile::exists(keptFile + journalSuffixes[0]))
        QFile::copy(keptFile + journalSuffixes[0], copy + journalSuffixes[0]);
    std::map<QString, QByteArray> entries;
    const QString name = _connectionName + QStringLiteral("-rescue");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        if (db.open()) {
            // Lets a file shorter than its header says be read as far as it goes (a truncated
            // file); nothing is written to this copy.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA writable_schema=ON"));
            QSqlQuery scan(db);
            if (scan.exec(QStringLiteral("SELECT key, value FROM preferences")))
                while (scan.next())
                    entries.emplace(scan.value(0).toString(), scan.value(1).toByteArray());
            QSqlQuery keys(db);
            if (keys.exec(
                    QStringLiteral("SELECT key FROM preferences INDEXED BY sqlite_autoindex_preferences_1")))
                while (keys.next()) {
                    const QString key = keys.value(0).toString();
                    if (entries.count(key))
                        continue;
                    QSqlQuery one(db);
                    one.prepare(QStringLiteral("SELECT value FROM preferences WHERE key = ?"));
                    one.addBindValue(key);
                    if (one.exec() && one.next())
                        entries.emplace(key, one.value(0).toByteArray());
                }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    removeCopy();
    if (entries.empty())
        return false;
    Transaction transaction(*this);
    for (const auto& [key, value] : entries)
        _write(key.toStdString(), std::string(value.constData(), std::size_t(value.size())));
    transaction.commit();
    return true;
}

// Runs a read or a write on the file now under the store's name; when it meets damage, the file
// is replaced (unless another store has done so meanwhile) and the operation runs again.
template <typename Operation> auto PreferencesStore::_guarded(Operation operation) {
    _followReplacedFile();
    try {
        return operation();
    } catch (const StoreDamage&) {
        QMutexLocker lock(&recoveryMutex);
        if (_isStillTheFile()) {
            _replaceDamaged(false);
        } else {
            _close(false);
            _open();
        }
    }
    return operation();
}

std::unique_ptr<PreferencesStore> PreferencesStore::openOrRecover(const QString& filePath, QString* notice) {
    return openOrRecover(filePath, notice, Options{});
}

std::unique_ptr<PreferencesStore> PreferencesStore::openOrRecover(const QString& filePath, QString* notice,
                                                                  Options options) {
    // Two connections of this process may open at once; one of them moves the damaged file.
    QMutexLocker lock(&recoveryMutex);
    std::unique_ptr<PreferencesStore> store(new PreferencesStore(filePath, options, Unopened{}));
    const QString checkKey = QFileInfo(filePath).absoluteFilePath();
    bool damaged = false;
    try {
        store->_open();
        // A damaged page is found here rather than by whichever read happens to reach it first.
        if (!checkedFiles.contains(checkKey)) {
            store->_checkWhole();
            checkedFiles.insert(checkKey);
        }
    } catch (const OrvException& e) {
        if (!isDamage(filePath, e))
            throw;
        damaged = true;
    }
    if (!damaged)
        return store;
    checkedFiles.insert(checkKey); // the fresh store needs no check
    store->_replaceDamaged(QFileInfo(filePath).size() == 0);
    if (notice)
        *notice = recoveryNotices.value(filePath);
    return store;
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

void PreferencesStore::_failOn(const char* what, const QSqlError& error) const {
    // Extended codes carry the primary one in their low byte.
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    if (known && (code == sqliteCorrupt || code == sqliteNotADatabase))
        throw StoreDamage("Could not " + std::string(what) + " (" +
                          QDir::toNativeSeparators(_filePath).toStdString() +
                          "): " + errorDetail(error).toStdString());
    _fail(what, errorDetail(error));
}

void PreferencesStore::_exec(const QString& sql, const char* what) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    if (!query.exec(sql))
        _failOn(what, query.lastError());
}

std::optional<std::string> PreferencesStore::_read(const std::string& key) {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.prepare(QStringLiteral("SELECT value FROM preferences WHERE key = ?"));
    query.addBindValue(QString::fromStdString(key));
    if (!query.exec())
        _failOn("read the preferences store", query.lastError());
    if (!query.next()) {
        if (query.lastError().isValid())
            _failOn("read the preferences store", query.lastError());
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
        _failOn("write the preferences store", query.lastError());
}

std::optional<std::string> PreferencesStore::getString(const std::string& key) {
    return _guarded([&] { return _read(key); });
}

void PreferencesStore::setString(const std::string& key, const std::string& value) {
    _guarded([&] {
        Transaction transaction(*this);
        _write(key, value);
        transaction.commit();
    });
}

std::vector<std::string> PreferencesStore::getStringList(const std::string& key) {
    const auto text = getString(key);
    return text ? decodeList(key, *text) : std::vector<std::string>{};
}

void PreferencesStore::setStringList(const std::string& key, const std::vector<std::string>& values) {
    setString(key, encodeList(key, values));
}

void PreferencesStore::updateStringList(
    const std::string& key, const std::function<std::vector<std::string>(std::vector<std::string>)>& change) {
    _guarded([&] {
        Transaction transaction(*this);
        const auto text = _read(key);
        auto values = change(text ? decodeList(key, *text) : std::vector<std::string>{});
        _write(key, encodeList(key, values));
        transaction.commit();
    });
}

void PreferencesStore::checkpoint() {
    QSqlQuery query(QSqlDatabase::database(_connectionName, false));
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); // best effort: a reader may hold it off
}

void PreferencesStore::remove(const std::string& key) {
    _guarded([&] {
        Transaction transaction(*this);
        QSqlQuery query(QSqlDatabase::database(_connectionName, false));
        query.prepare(QStringLiteral("DELETE FROM preferences WHERE key = ?"));
        query.addBindValue(QString::fromStdString(key));
        if (!query.exec())
            _failOn("write the preferences store", query.lastError());
        transaction.commit();
    });
}
