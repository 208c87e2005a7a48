#pragma once

#include "models/saved_source.h"
#include "models/server.h"
#include "models/watch_history.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>
#include <vector>

class StoreThread;

// One saved server as the lists show it. A locked entry's password was sealed under a key that is
// not available here (the keyring was reset or lost): its record carries an empty password, and
// the user may delete it or connect again by typing the password, which replaces it.
struct SavedServerEntry {
    XtreamServer server;
    bool locked = false;
};
// The same for a saved source of any kind.
struct SavedSourceEntry {
    SavedSource source;
    bool locked = false;
};

// The saved servers and the watch history, over the preferences store. Holds nothing between calls.
// Every operation runs on the store's own thread and is awaited; each read-change-write runs inside
// one store transaction, so a write landing at the same moment (a position store, a history entry,
// another instance of the application) is never lost.
// Passwords are stored sealed by the vault, history addresses as keyed digests; older entries
// holding them in the clear (or as a plain SHA-256 digest) are still read, and protected when their
// list is next written (a plain digest when its address is next used).
// Failures of the store, and stored texts that do not decode, pass to the caller.
class StorageService {
public:
    static constexpr const char* savedServersKey = "saved_servers";
    static constexpr const char* watchHistoryKey = "watch_history";
    static constexpr int historyLimit = 50;

    StorageService(); // the application's store thread
    explicit StorageService(StoreThread& thread) : _threadOverride(&thread) {}

    // The usable saved servers, most recently used first (locked entries are left out: they
    // cannot connect).
    QCoro::Task<std::vector<XtreamServer>> getSavedServers();
    // Every saved entry, locked ones marked, most recently used first.
    QCoro::Task<std::vector<SavedServerEntry>> getSavedServerEntries();
    QCoro::Task<void> saveServer(XtreamServer server);
    QCoro::Task<void> removeServer(XtreamServer server);

    // The saved sources, under the same key: every saved server is a saved source. An entry is
    // replaced by one with the same identity.
    QCoro::Task<std::vector<SavedSourceEntry>> getSavedSourceEntries();
    QCoro::Task<void> saveSource(SavedSource source);
    QCoro::Task<void> removeSource(SavedSource source);

    QCoro::Task<std::vector<WatchHistoryItem>> getWatchHistory();
    QCoro::Task<void> addToHistory(WatchHistoryItem item);
    QCoro::Task<void> updatePosition(std::string streamUrl, long long positionMs);
    QCoro::Task<std::optional<long long>> getLastPosition(std::string streamUrl);

private:
    StoreThread& _thread();
    StoreThread* _threadOverride = nullptr;
};
