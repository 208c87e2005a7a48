/*
 * Turns the stored start preference into a choice and, at start, into a source to open. The
 * start_rules functions hold the plain decisions, and StartChoice runs them around asynchronous
 * reads of the store's thread. The constructor starts load(), which fills _choice when the read
 * answers, unless setLastSource() has set _chosen by then. openAtStart() does not depend on that
 * result and reads the store again.
 */
#include "providers/start_choice.h"

#include "services/store_thread.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

namespace start_rules {

namespace {
constexpr const char* loginText = "login";
constexpr const char* lastSourceText = "last_source";
} // namespace

StartWith fromStored(const std::optional<std::string>& text) {
    return text && *text == lastSourceText ? StartWith::LastSource : StartWith::LoginScreen;
}

std::string toStored(StartWith choice) {
    return choice == StartWith::LastSource ? lastSourceText : loginText;
}

std::optional<SavedSource> sourceToOpen(StartWith choice,
                                        const std::vector<SavedSourceEntry>& mostRecentFirst) {
    if (choice != StartWith::LastSource || mostRecentFirst.empty() || mostRecentFirst.front().locked)
        return std::nullopt;
    return mostRecentFirst.front().source;
}

} // namespace start_rules

StartChoice::StartChoice(StoreThread& thread, QObject* parent) : QObject(parent), _thread(thread) {
    [[maybe_unused]] auto running = load();
}

void StartChoice::setLastSource(bool lastSource) {
    const auto choice = lastSource ? start_rules::StartWith::LastSource : start_rules::StartWith::LoginScreen;
    // Set before the equality check, so that picking the value already held also keeps a waiting
    // load() from replacing it.
    _chosen = true;
    if (choice == _choice)
        return;
    _choice = choice;
    emit changed();
    // Written in the order chosen: the store's thread runs its jobs one after another.
    QFuture<void> write = _thread.setString(storeKey, start_rules::toStored(choice));
    Q_UNUSED(write);
}

QCoro::Task<void> StartChoice::load() {
    // The object can be destroyed while the read is waiting. After co_await the members are
    // therefore reached only through self, and a null self ends the coroutine.
    QPointer<StartChoice> self(this);
    std::optional<std::string> stored;
    try {
        QFuture<std::optional<std::string>> read = _thread.getString(storeKey);
        stored = co_await read;
    } catch (...) {
        co_return;
    }
    if (!self || self->_chosen)
        co_return;
    const auto choice = start_rules::fromStored(stored);
    if (choice == self->_choice)
        co_return;
    self->_choice = choice;
    emit self->changed();
}

// Reads the store instead of using _choice, which may still be the default while load() waits. The
// saved sources are read only when the choice is LastSource.
QCoro::Task<bool> StartChoice::openAtStart(Open open) {
    std::optional<SavedSource> source;
    try {
        QFuture<std::optional<std::string>> read = _thread.getString(storeKey);
        const auto stored = co_await read;
        const auto choice = start_rules::fromStored(stored);
        if (choice != start_rules::StartWith::LastSource)
            co_return false;
        StorageService storage(_thread);
        const auto entries = co_await storage.getSavedSourceEntries();
        source = start_rules::sourceToOpen(choice, entries);
    } catch (...) {
        co_return false;
    }
    if (!source || !open)
        co_return false;
    open(*source);
    co_return true;
}
