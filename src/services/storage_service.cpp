#include "services/storage_service.h"

#include "core/stored_json.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"

#include <algorithm>

namespace {

// Thrown inside a list update to leave the list as it is (the transaction is rolled back).
struct NothingToWrite {};

bool sameServer(const XtreamServer& a, const XtreamServer& b)
{
    return a.url() == b.url() && a.username() == b.username();
}

// Entries without a last use sort as if last used at the start of 2000, local time.
QDateTime sortTime(const XtreamServer& server)
{
    static const QDateTime never(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    return server.lastUsed().value_or(never);
}

void sortByLastUse(std::vector<XtreamServer>& servers)
{
    std::stable_sort(servers.begin(), servers.end(),
                     [](const XtreamServer& a, const XtreamServer& b) { return sortTime(a) > sortTime(b); });
}

// A stored address is a digest, or a plain address written before digests were used.
bool sameStream(const std::string& stored, const std::string& address, const std::string& addressDigest)
{
    return stored == address || stored == addressDigest;
}

std::string addressDigest(const std::string& address)
{
    return isSha256Hex(address) ? address : sha256Hex(address);
}

std::vector<WatchHistoryItem> decodeHistory(const std::vector<std::string>& texts, bool* sawPlain = nullptr)
{
    std::vector<WatchHistoryItem> items;
    items.reserve(texts.size());
    for (const auto& text : texts) {
        items.push_back(WatchHistoryItem::decode(text));
        if (sawPlain && !isSha256Hex(items.back().streamUrl()))
            *sawPlain = true;
    }
    return items;
}

std::vector<std::string> encodeHistory(const std::vector<WatchHistoryItem>& items)
{
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const auto& item : items) {
        auto json = item.toJson();
        json["streamUrl"] = addressDigest(item.streamUrl());
        texts.push_back(stored_json::dump(json, "History entry"));
    }
    return texts;
}

} // namespace

PreferencesStore& StorageService::_store()
{
    return _storeOverride ? *_storeOverride : PreferencesStore::instance();
}

SecretVault& StorageService::_vault()
{
    return _vaultOverride ? *_vaultOverride : SecretVault::instance();
}

std::vector<XtreamServer> StorageService::_decodeServers(const std::vector<std::string>& texts,
                                                         bool* sawPlain)
{
    std::vector<XtreamServer> servers;
    servers.reserve(texts.size());
    for (const auto& text : texts) {
        auto json = stored_json::parseObject(text, "Saved server");
        const auto password = json.find("password");
        if (password != json.end() && password->is_string()) {
            const auto& value = password->get_ref<const std::string&>();
            if (SecretVault::isSealed(value))
                *password = _vault().open(value);
            else if (sawPlain && !value.empty())
                *sawPlain = true;
        }
        servers.push_back(XtreamServer::fromJson(json));
    }
    sortByLastUse(servers);
    return servers;
}

std::vector<std::string> StorageService::_encodeServers(const std::vector<XtreamServer>& servers)
{
    std::vector<std::string> texts;
    texts.reserve(servers.size());
    for (const auto& server : servers) {
        auto json = server.toJson();
        json["password"] = _vault().seal(server.password());
        texts.push_back(stored_json::dump(json, "Saved server"));
    }
    return texts;
}

QCoro::Task<std::vector<XtreamServer>> StorageService::getSavedServers()
{
    co_return _decodeServers(_store().getStringList(savedServersKey));
}

QCoro::Task<void> StorageService::saveServer(XtreamServer server)
{
    PreferencesStore& store = _store();
    _vault().ensureKey(); // any keyring conversation happens before the store is locked
    const XtreamServer saved = server.copyWith(std::nullopt, QDateTime::currentDateTime());
    bool sawPlain = false;
    store.updateStringList(savedServersKey, [&](std::vector<std::string> texts) {
        auto servers = _decodeServers(texts, &sawPlain);
        std::erase_if(servers, [&](const XtreamServer& s) { return sameServer(s, saved); });
        servers.insert(servers.begin(), saved);
        return _encodeServers(servers);
    });
    if (sawPlain)
        store.checkpoint(); // the clear-text entries just replaced must not stay in the journal
    co_return;
}

QCoro::Task<void> StorageService::removeServer(XtreamServer server)
{
    PreferencesStore& store = _store();
    _vault().ensureKey();
    bool sawPlain = false;
    store.updateStringList(savedServersKey, [&](std::vector<std::string> texts) {
        auto servers = _decodeServers(texts, &sawPlain);
        std::erase_if(servers, [&](const XtreamServer& s) { return sameServer(s, server); });
        return _encodeServers(servers);
    });
    if (sawPlain)
        store.checkpoint();
    co_return;
}

QCoro::Task<std::vector<WatchHistoryItem>> StorageService::getWatchHistory()
{
    co_return decodeHistory(_store().getStringList(watchHistoryKey));
}

QCoro::Task<void> StorageService::addToHistory(WatchHistoryItem item)
{
    const std::string digest = addressDigest(item.streamUrl());
    PreferencesStore& store = _store();
    bool sawPlain = false;
    store.updateStringList(watchHistoryKey, [&](std::vector<std::string> texts) {
        auto items = decodeHistory(texts, &sawPlain);
        std::erase_if(items, [&](const WatchHistoryItem& entry) {
            return sameStream(entry.streamUrl(), item.streamUrl(), digest);
        });
        items.insert(items.begin(), item);
        if (items.size() > std::size_t(historyLimit))
            items.erase(items.begin() + historyLimit, items.end());
        return encodeHistory(items);
    });
    if (sawPlain)
        store.checkpoint();
    co_return;
}

QCoro::Task<void> StorageService::updatePosition(std::string streamUrl, long long positionMs)
{
    const std::string digest = addressDigest(streamUrl);
    PreferencesStore& store = _store();
    bool sawPlain = false;
    try {
        store.updateStringList(watchHistoryKey, [&](std::vector<std::string> texts) {
            auto items = decodeHistory(texts, &sawPlain);
            const auto entry = std::find_if(items.begin(), items.end(), [&](const WatchHistoryItem& e) {
                return sameStream(e.streamUrl(), streamUrl, digest);
            });
            if (entry == items.end())
                throw NothingToWrite{};
            *entry = entry->copyWith(positionMs);
            return encodeHistory(items);
        });
    } catch (const NothingToWrite&) {
        co_return;
    }
    if (sawPlain)
        store.checkpoint();
}

QCoro::Task<std::optional<long long>> StorageService::getLastPosition(std::string streamUrl)
{
    const std::string digest = addressDigest(streamUrl);
    for (const auto& entry : decodeHistory(_store().getStringList(watchHistoryKey))) {
        if (sameStream(entry.streamUrl(), streamUrl, digest))
            co_return entry.positionMs() > 0 ? std::optional<long long>(entry.positionMs()) : std::nullopt;
    }
    co_return std::nullopt;
}
