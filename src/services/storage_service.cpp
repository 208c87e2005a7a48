#include "services/storage_service.h"

#include "core/errors.h"
#include "core/stored_json.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/store_thread.h"

#include <QCoro/QCoroFuture>
#include <algorithm>

// Everything below the jobs runs on the store's thread.
namespace {

using Session = StoreThread::Session;

// Thrown inside a list update to leave the list as it is (the transaction is rolled back).
struct NothingToWrite {};

// Entries without a last use sort as if last used at the start of 2000, local time.
QDateTime sortTime(const SavedSource& source) {
    static const QDateTime never(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    return source.lastUsed().value_or(never);
}

// A saved entry with the text it was read from: a locked entry is written back exactly as read.
struct StoredServer {
    SavedSourceEntry entry;
    std::string text;
};

struct ServerList {
    std::vector<StoredServer> servers;
    bool sawPlain = false; // an entry held its password in the clear
};

ServerList decodeServers(const std::vector<std::string>& texts, SecretVault& vault) {
    ServerList list;
    list.servers.reserve(texts.size());
    for (const auto& text : texts) {
        auto json = stored_json::parseObject(text, "Saved server");
        bool locked = false;
        const auto password = json.find("password");
        if (password != json.end() && password->is_string()) {
            const auto& value = password->get_ref<const std::string&>();
            if (SecretVault::isSealed(value)) {
                try {
                    *password = vault.open(value);
                } catch (const OrvException&) {
                    // Sealed under a key this machine no longer has, or damaged: the entry stays,
                    // marked, so that the user can delete it or give the password again.
                    *password = "";
                    locked = true;
                }
            } else if (!value.empty()) {
                list.sawPlain = true;
            }
        }
        list.servers.push_back({{SavedSource::fromJson(json), locked}, text});
    }
    std::stable_sort(list.servers.begin(), list.servers.end(),
                     [](const StoredServer& a, const StoredServer& b) {
                         return sortTime(a.entry.source) > sortTime(b.entry.source);
                     });
    return list;
}

std::vector<std::string> encodeServers(const std::vector<StoredServer>& servers, SecretVault& vault) {
    std::vector<std::string> texts;
    texts.reserve(servers.size());
    for (const auto& stored : servers) {
        if (stored.entry.locked) {
            texts.push_back(stored.text);
            continue;
        }
        auto json = stored.entry.source.toJson();
        json["password"] = vault.seal(stored.entry.source.secret());
        texts.push_back(stored_json::dump(json, "Saved server"));
    }
    return texts;
}

// Replaces the saved list by `change` of it, in one transaction.
template <typename Change> void updateServers(Session& session, Change change) {
    SecretVault& vault = session.vault();
    vault.ensureKey(); // any keyring conversation happens before the store is locked
    PreferencesStore& store = session.store();
    bool sawPlain = false;
    store.updateStringList(StorageService::savedServersKey, [&](std::vector<std::string> texts) {
        ServerList list = decodeServers(texts, vault);
        sawPlain = list.sawPlain;
        change(list.servers);
        return encodeServers(list.servers, vault);
    });
    if (sawPlain)
        store.checkpoint(); // the clear-text entries just replaced must not stay in the journal
    session.announce(StorageService::savedServersKey);
}

// How a stored "streamUrl" is matched against an address: by the keyed digest under any known key,
// by the plain SHA-256 digest of earlier versions, or as the plain address of the first versions.
class StreamIdentity {
public:
    StreamIdentity(const std::string& address, SecretVault& vault)
        : _address(address), _keyed(vault.addressDigests(address)), _plainDigest(sha256Hex(address)) {}
    bool matches(const std::string& stored) const {
        return stored == _address || stored == _plainDigest ||
               std::find(_keyed.begin(), _keyed.end(), stored) != _keyed.end();
    }
    // The form every entry of this address is written in.
    const std::string& digest() const { return _keyed.front(); }

private:
    std::string _address;
    std::vector<std::string> _keyed;
    std::string _plainDigest;
};

WatchHistoryItem withStreamId(const WatchHistoryItem& item, const std::string& id) {
    return WatchHistoryItem(item.name(), id, item.imageUrl(), item.isLive(), item.watchedAt(),
                            item.positionMs());
}

std::vector<WatchHistoryItem> decodeHistory(const std::vector<std::string>& texts) {
    std::vector<WatchHistoryItem> items;
    items.reserve(texts.size());
    for (const auto& text : texts)
        items.push_back(WatchHistoryItem::decode(text));
    return items;
}

// Plain addresses become keyed digests. A plain SHA-256 digest stays until its address is used:
// only then is the address known.
std::vector<std::string> encodeHistory(const std::vector<WatchHistoryItem>& items, SecretVault& vault) {
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const auto& item : items) {
        auto json = item.toJson();
        const std::string& id = item.streamUrl();
        if (!SecretVault::isAddressDigest(id) && !isSha256Hex(id))
            json["streamUrl"] = vault.addressDigest(id);
        texts.push_back(stored_json::dump(json, "History entry"));
    }
    return texts;
}

bool isWeak(const std::string& storedId) {
    return !SecretVault::isAddressDigest(storedId);
}

// Replaces the history by `change` of it (which may throw NothingToWrite), in one transaction.
// Returns false when nothing was written.
template <typename Change> bool updateHistory(Session& session, Change change) {
    SecretVault& vault = session.vault();
    vault.ensureKey();
    PreferencesStore& store = session.store();
    bool sawWeak = false;
    try {
        store.updateStringList(StorageService::watchHistoryKey, [&](std::vector<std::string> texts) {
            auto items = decodeHistory(texts);
            sawWeak = std::any_of(items.begin(), items.end(), [](const WatchHistoryItem& i) {
                return !isSha256Hex(i.streamUrl()) && isWeak(i.streamUrl());
            });
            change(items, sawWeak);
            return encodeHistory(items, vault);
        });
    } catch (const NothingToWrite&) {
        return false;
    }
    if (sawWeak)
        store.checkpoint(); // replaced addresses and plain digests must not stay in the journal
    session.announce(StorageService::watchHistoryKey);
    return true;
}

} // namespace

StorageService::StorageService() = default;

StoreThread& StorageService::_thread() {
    return _threadOverride ? *_threadOverride : StoreThread::instance();
}

QCoro::Task<std::vector<SavedSourceEntry>> StorageService::getSavedSourceEntries() {
    QFuture<std::vector<SavedSourceEntry>> job = _thread().run([](Session& session) {
        ServerList list = decodeServers(session.store().getStringList(savedServersKey), session.vault());
        std::vector<SavedSourceEntry> entries;
        entries.reserve(list.servers.size());
        for (auto& stored : list.servers)
            entries.push_back(std::move(stored.entry));
        return entries;
    });
    co_return co_await job;
}

QCoro::Task<void> StorageService::saveSource(SavedSource source) {
    const SavedSource saved = source.withLastUsed(QDateTime::currentDateTime());
    QFuture<void> job = _thread().run([saved](Session& session) {
        updateServers(session, [&](std::vector<StoredServer>& servers) {
            std::erase_if(servers, [&](const StoredServer& s) {
                return s.entry.source.identity() == saved.identity();
            });
            servers.insert(servers.begin(), StoredServer{{saved, false}, {}});
        });
    });
    co_await job;
}

QCoro::Task<void> StorageService::removeSource(SavedSource source) {
    QFuture<void> job = _thread().run([source](Session& session) {
        updateServers(session, [&](std::vector<StoredServer>& servers) {
            std::erase_if(servers, [&](const StoredServer& s) {
                return s.entry.source.identity() == source.identity();
            });
        });
    });
    co_await job;
}

QCoro::Task<std::vector<SavedServerEntry>> StorageService::getSavedServerEntries() {
    std::vector<SavedSourceEntry> sources = co_await getSavedSourceEntries();
    std::vector<SavedServerEntry> entries;
    entries.reserve(sources.size());
    for (auto& entry : sources)
        entries.push_back({entry.source.panelRecord(), entry.locked});
    co_return entries;
}

QCoro::Task<std::vector<XtreamServer>> StorageService::getSavedServers() {
    std::vector<SavedServerEntry> entries = co_await getSavedServerEntries();
    std::vector<XtreamServer> servers;
    for (auto& entry : entries)
        if (!entry.locked)
            servers.push_back(std::move(entry.server));
    co_return servers;
}

QCoro::Task<void> StorageService::saveServer(XtreamServer server) {
    const SavedSource source(std::move(server));
    auto saving = saveSource(source);
    co_await std::move(saving);
}

QCoro::Task<void> StorageService::removeServer(XtreamServer server) {
    const SavedSource source(std::move(server));
    auto removing = removeSource(source);
    co_await std::move(removing);
}

QCoro::Task<std::vector<WatchHistoryItem>> StorageService::getWatchHistory() {
    QFuture<std::vector<WatchHistoryItem>> job = _thread().run(
        [](Session& session) { return decodeHistory(session.store().getStringList(watchHistoryKey)); });
    co_return co_await job;
}

QCoro::Task<void> StorageService::addToHistory(WatchHistoryItem item) {
    QFuture<void> job = _thread().run([item](Session& session) {
        const StreamIdentity identity(item.streamUrl(), session.vault());
        updateHistory(session, [&](std::vector<WatchHistoryItem>& items, bool& sawWeak) {
            sawWeak = sawWeak || std::any_of(items.begin(), items.end(), [&](const WatchHistoryItem& e) {
                          return identity.matches(e.streamUrl()) && isWeak(e.streamUrl());
                      });
            std::erase_if(items, [&](const WatchHistoryItem& e) { return identity.matches(e.streamUrl()); });
            items.insert(items.begin(), withStreamId(item, identity.digest()));
            if (items.size() > std::size_t(historyLimit))
                items.erase(items.begin() + historyLimit, items.end());
        });
    });
    co_await job;
}

QCoro::Task<void> StorageService::updatePosition(std::string streamUrl, long long positionMs) {
    QFuture<void> job = _thread().run([streamUrl, positionMs](Session& session) {
        const StreamIdentity identity(streamUrl, session.vault());
        updateHistory(session, [&](std::vector<WatchHistoryItem>& items, bool& sawWeak) {
            const auto entry = std::find_if(items.begin(), items.end(), [&](const WatchHistoryItem& e) {
                return identity.matches(e.streamUrl());
            });
            if (entry == items.end())
                throw NothingToWrite{};
            sawWeak = sawWeak || isWeak(entry->streamUrl());
            *entry = withStreamId(entry->copyWith(positionMs), identity.digest());
        });
    });
    co_await job;
}

QCoro::Task<std::optional<long long>> StorageService::getLastPosition(std::string streamUrl) {
    QFuture<std::optional<long long>> job =
        _thread().run([streamUrl](Session& session) -> std::optional<long long> {
            const StreamIdentity identity(streamUrl, session.vault());
            for (const auto& entry : decodeHistory(session.store().getStringList(watchHistoryKey))) {
                if (!identity.matches(entry.streamUrl()))
                    continue;
                if (entry.streamUrl() != identity.digest()) {
                    // First use of an entry written in an older form: write it in the keyed form now.
                    // Best effort: the position is known whether or not this write succeeds.
                    try {
                        updateHistory(session, [&](std::vector<WatchHistoryItem>& items, bool& sawWeak) {
                            bool changed = false;
                            for (auto& e : items)
                                if (identity.matches(e.streamUrl()) && e.streamUrl() != identity.digest()) {
                                    sawWeak = sawWeak || isWeak(e.streamUrl());
                                    e = withStreamId(e, identity.digest());
                                    changed = true;
                                }
                            if (!changed)
                                throw NothingToWrite{};
                        });
                    } catch (const std::exception&) {
                    }
                }
                return entry.positionMs() > 0 ? std::optional<long long>(entry.positionMs()) : std::nullopt;
            }
            return std::nullopt;
        });
    co_return co_await job;
}
