#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Texts and lists of texts under keys, kept in one SQLite file (WAL journal). Every write is one
// transaction, so a crash never leaves a half-written list. A list is stored as one JSON array text.
// Failures (file cannot be opened, is not a database, disk full, a list value that is not a JSON
// array of texts) are thrown as OrvException with a clear message.
class PreferencesStore {
public:
    explicit PreferencesStore(const QString& filePath);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // The application's store, "preferences.sqlite" in dataDirectory(). Opened on first use; when
    // opening fails the failure is thrown and the next call tries again.
    static PreferencesStore& instance();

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
    std::optional<std::string> _read(const std::string& key);
    void _write(const std::string& key, const std::string& value);
    void _exec(const QString& sql, const char* what);
    [[noreturn]] void _fail(const char* what, const QString& detail) const;

    QString _filePath;
    QString _connectionName;
};
