/*
 * Joins the player's plain history calls to the coroutines of the storage service. The two writes
 * are started without being awaited, so the caller learns nothing of their end and a failure is
 * only logged; the position read returns its task, and a failure there reaches whoever awaits it.
 * The coroutines take the shared pointer and the strings by value, since they can outlive both the
 * store and the references its callers passed.
 */
#include "storage_playback_store.h"

#include "core/logging.h"
#include "models/watch_history.h"
#include "services/storage_service.h"

namespace {

// Each write keeps the service alive until it is done, even when the page has gone.
QCoro::Task<void> writeHistory(std::shared_ptr<StorageService> storage, WatchHistoryItem item) {
    try {
        co_await storage->addToHistory(std::move(item));
    } catch (...) {
        logDroppedFailure(lcPlayer(), "a history entry write");
    }
}

QCoro::Task<void> writePosition(std::shared_ptr<StorageService> storage, std::string url,
                                long long positionMs) {
    try {
        co_await storage->updatePosition(std::move(url), positionMs);
    } catch (...) {
        logDroppedFailure(lcPlayer(), "a position write");
    }
}

QCoro::Task<std::optional<long long>> readPosition(std::shared_ptr<StorageService> storage, std::string url) {
    co_return co_await storage->getLastPosition(std::move(url));
}

} // namespace

StoragePlaybackStore::StoragePlaybackStore(std::shared_ptr<StorageService> storage)
    : _storage(std::move(storage)) {}

void StoragePlaybackStore::addToHistory(const std::string& name, const std::string& url, bool isLive) {
    writeHistory(_storage, WatchHistoryItem(name, url, "", isLive));
}

void StoragePlaybackStore::updatePosition(const std::string& url, long long positionMs) {
    writePosition(_storage, url, positionMs);
}

QCoro::Task<std::optional<long long>> StoragePlaybackStore::getLastPosition(const std::string& url) {
    return readPosition(_storage, url);
}
