#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSqlError;

// Texts and lists of texts under keys, kept in one SQLite file (WAL journal). Every write is one
// transaction, so a crash never leaves a half-written list. A list is stored as one JSON array text.
// Failures (file cannot be opened, is not a database, disk full, a list value that is not a JSON
// array of texts) are thrown as OrvException with a clear message. A store is used on the thread
// that opened it (its SQLite connection belongs to that thread).
//
// A damaged file is never used as it is: the first open of a file in a run checks it whole, and
// any read or write that meets damage (a malformed page, a file that is no longer a database)
// moves it aside, starts a fresh store with what could still be read, and runs again on that.
// Every store on the file follows when another one (of this process or another) replaced it.
class PreferencesStore {
public:
    struct Options {
        // How long a write waits for another connection's write lock before it fails. Short: a
        // caller that waits longer than this is better told that the store is busy.
        int busyTimeoutMs = 2000;
    };
    // Creates the file (mode 0600, its folder 0700) when missing. An existing file that is empty
    // or not a database fails the open: it is never silently taken as a new store.
    explicit PreferencesStore(const QString& filePath, Options options);
    explicit PreferencesStore(const QString& filePath);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // The application's store, "preferences.sqlite" in dataDirectory(). Opened on first use; when
    // opening fails the failure is thrown and the next call tries again.
    static PreferencesStore& instance();

    // Opens the store; when the file is damaged (empty, not a database, or failing the whole-file
    // check made at the first open of this file in this run) it is moved aside as
    // "<file>.damaged-<yyyyMMdd-HHmmss>" with its journal, a fresh store is made in its place with
    // every entry that could still be read from the damaged one, and `notice` receives a text for
    // the user. Other failures (folder not writable...) are thrown.
    static std::unique_ptr<PreferencesStore> openOrRecover(const QString& filePath, QString* notice,
                                                           Options options);
    static std::unique_ptr<PreferencesStore> openOrRecover(const QString& filePath, QString* notice);
    // The notice of the last recovery of this file in this process (whichever connection made it,
    // at its open or when a later read or write met the damage); empty when none.
    static QString lastRecoveryNotice(const QString& filePath);

    const QString& filePath() const { return _filePath; }

    std::optional<std::string> getString(const std::string& key);
    void setString(const std::string& key, const std::string& value);
    std::vector<std::string> getStringList(const std::string& key); // missing key = empty list
    void setStringList(const std::string& key, const std::vector<std::string>& values);
    // Read, change and write one list with no other write in between (one immediate transaction,
    // which also holds off writers in other processes). When `change` throws, nothing is written
    // and the exception passes on.
    void updateStringList(const std::string& key,
                          const std::function<std::vector<std::string>(std::vector<std::string>)>& change);
    void remove(const std::string& key);
    // Moves the write-ahead journal into the main file and empties it, so that replaced values do
    // not linger there. Best effort: does nothing while another connection is reading.
    void checkpoint();

private:
    class Transaction;
    struct Unopened {};
    PreferencesStore(const QString& filePath, Options options, Unopened);
    void _open();
    void _close(bool checkpoint);
    bool _isStillTheFile() const;
    void _followReplacedFile();
    void _checkWhole();
    void _replaceDamaged(bool wasEmpty);
    bool _rescueFrom(const QString& keptFile);
    template <typename Operation> auto _guarded(Operation operation);
    std::optional<std::string> _read(const std::string& key);
    void _write(const std::string& key, const std::string& value);
    void _exec(const QString& sql, const char* what);
    [[noreturn]] void _fail(const char* what, const QString& detail) const;
    [[noreturn]] void _failOn(const char* what, const QSqlError& error) const;

    QString _filePath;
    QString _connectionName;
    Options _options;
    // The file the connection is open on (device and inode); empty while it is closed.
    std::optional<std::pair<unsigned long long, unsigned long long>> _identity;
};
