#pragma once

#include "models/server.h"
#include "models/watch_history.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <string>
#include <vector>

class PreferencesStore;
class SecretVault;

// The saved servers and the watch history, over the preferences store. Holds nothing between calls.
// Each read-change-write runs inside one store transaction, so a write landing at the same moment
// (a position store, a history entry, another instance of the application) is never lost.
// Passwords are stored sealed by the vault and history addresses as SHA-256 digests; older entries
// holding them in the clear are read as they are and protected at the next write of their list.
// Failures of the store, and stored texts that do not decode, pass to the caller.
class StorageService {
public:
    static constexpr const char* savedServersKey = "saved_servers";
    static constexpr const char* watchHistoryKey = "watch_history";
    static constexpr int historyLimit = 50;

    StorageService() = default; // the application's store and vault, opened on first use
    StorageService(PreferencesStore& store, SecretVault& vault) : _storeOverride(&store), _vaultOverride(&vault) {}

    QCoro::Task<std::vector<XtreamServer>> getSavedServers();
    QCoro::Task<void> saveServer(XtreamServer server);
    QCoro::Task<void> removeServer(XtreamServer server);

    QCoro::Task<std::vector<WatchHistoryItem>> getWatchHistory();
    QCoro::Task<void> addToHistory(WatchHistoryItem item);
    QCoro::Task<void> updatePosition(std::string streamUrl, long long positionMs);
    QCoro::Task<std::optional<long long>> getLastPosition(std::string streamUrl);

private:
    PreferencesStore& _store();
    SecretVault& _vault();
    // `sawPlain` is set when an entry held its password in the clear.
    std::vector<XtreamServer> _decodeServers(const std::vector<std::string>& texts, bool* sawPlain = nullptr);
    std::vector<std::string> _encodeServers(const std::vector<XtreamServer>& servers);

    PreferencesStore* _storeOverride = nullptr;
    SecretVault* _vaultOverride = nullptr;
};
