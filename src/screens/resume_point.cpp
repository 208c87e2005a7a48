/*
 * Decides where playback starts and keeps the position while it runs. lookUp() reads the stored
 * position and then writes the history entry; startAt() waits for that shared lookup on the first
 * start and reads the store afresh otherwise. During playback a timer saves the position, and
 * keep() saves it on demand. The coroutines own shared references to the lookup and the store, so
 * they can outlast the ResumePoint.
 */
#include "screens/resume_point.h"

#include <coroutine>
#include <exception>
#include <vector>

using std::chrono::milliseconds;

namespace {
// The position must be beyond this: 5000 starts from the beginning, 5001 resumes at 5001 ms.
constexpr long long thresholdMs = 5000;
constexpr auto keepInterval = std::chrono::seconds(10);
} // namespace

// The stored position read at opening: the first start waits for it, and the history entry is
// written once it is known (so the entry's reset to 0 cannot overtake it).
struct ResumePoint::Lookup {
    bool done = false;
    std::optional<long long> value;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiters;

    // `done` is set first so that anyone awaiting from now on goes straight through. The waiters
    // are moved out before the loop because each resumed coroutine runs inside resume() and must
    // not alter the list being walked.
    void finish() {
        done = true;
        const auto ready = std::move(waiters);
        for (auto handle : ready)
            handle.resume();
    }
    struct Awaiter {
        Lookup& lookup;
        bool await_ready() const noexcept { return lookup.done; }
        void await_suspend(std::coroutine_handle<> handle) { lookup.waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }
};

namespace {

// Both hold what they need, not the page, which may go while they wait.
QCoro::Task<std::optional<milliseconds>> afterLookup(std::shared_ptr<ResumePoint::Lookup> lookup) {
    co_await *lookup;
    // A failed read is kept in the lookup and rethrown to whoever waits for it.
    if (lookup->failure)
        std::rethrow_exception(lookup->failure);
    co_return ResumePoint::resumeFrom(lookup->value);
}

QCoro::Task<std::optional<milliseconds>> fromStore(std::shared_ptr<PlaybackStore> store, std::string url) {
    const std::optional<long long> stored = co_await store->getLastPosition(url);
    co_return ResumePoint::resumeFrom(stored);
}

QCoro::Task<void> lookUpThenStartEntry(std::shared_ptr<ResumePoint::Lookup> lookup,
                                       std::shared_ptr<PlaybackStore> store, std::string url,
                                       std::string title, bool isLive) {
    // The exception is caught rather than let out, because the history entry must still be written
    // and the waiters still be woken; without finish() they would stay suspended for good.
    try {
        lookup->value = co_await store->getLastPosition(url);
    } catch (...) {
        lookup->failure = std::current_exception();
    }
    // The history entry (position 0) follows the lookup, whatever its outcome.
    store->addToHistory(title, url, isLive);
    lookup->finish();
}

} // namespace

ResumePoint::ResumePoint(std::shared_ptr<PlaybackStore> store, std::shared_ptr<TimerSource> timers)
    : _store(std::move(store)), _timers(std::move(timers)) {}

ResumePoint::~ResumePoint() = default;

std::optional<milliseconds> ResumePoint::resumeFrom(std::optional<long long> storedMs) {
    if (storedMs && *storedMs > thresholdMs)
        return milliseconds(*storedMs);
    return std::nullopt;
}

void ResumePoint::lookUp(const std::string& title, const std::string& url, bool isLive) {
    _lookup = std::make_shared<Lookup>();
    // The task is not awaited: a QCoro task starts running at once and carries on after its handle
    // is dropped. The outcome is reached through `_lookup`.
    lookUpThenStartEntry(_lookup, _store, url, title, isLive);
}

// Not a coroutine itself: `url` is copied into the one it starts, so the reference need not
// outlive the call. Later starts read the store again and so see positions saved since opening.
QCoro::Task<std::optional<milliseconds>> ResumePoint::startAt(const std::string& url, bool firstStart) {
    if (firstStart && _lookup)
        return afterLookup(_lookup);
    return fromStore(_store, url);
}

void ResumePoint::keepWhilePlaying(std::string url,
                                   std::function<std::optional<long long>()> playingPosition) {
    // The previous timer is stopped first, or it would go on saving under the earlier address.
    if (_timer)
        _timer->stop();
    _timer = _timers->createTimer();
    _timer->start(keepInterval, true,
                  [this, url = std::move(url), playingPosition = std::move(playingPosition)] {
                      // No position means nothing is written, and the last saved one stands.
                      if (const auto position = playingPosition())
                          _store->updatePosition(url, *position);
                  });
}

void ResumePoint::keep(const std::string& url, long long positionMs) {
    _store->updatePosition(url, positionMs);
}

// Only ends the periodic saving; it writes no final position, which is what keep() is for.
// Harmless before any timer exists.
void ResumePoint::stop() {
    if (_timer)
        _timer->stop();
}
