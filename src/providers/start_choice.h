#pragma once

#include "services/storage_service.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class StoreThread;

namespace start_rules {

enum class StartWith { LoginScreen, LastSource };

// The stored form: "login" or "last_source". A missing or unknown text is the login screen.
StartWith fromStored(const std::optional<std::string>& text);
std::string toStored(StartWith choice);

// What the application opens when it starts: with LastSource, the saved source used last (the entries
// come most recently used first) when its password is at hand; a locked one (its password sealed under
// a key this machine no longer has) is not replaced by an older one: the login screen shows instead.
std::optional<SavedSource> sourceToOpen(StartWith choice,
                                        const std::vector<SavedSourceEntry>& mostRecentFirst);

} // namespace start_rules

// The Settings choice "Start with": the login screen (the default) or the last used source. Kept in the
// preferences store under "start_with"; read when made. A choice made before that read answers wins.
class StartChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool lastSource READ lastSource WRITE setLastSource NOTIFY changed)

public:
    static constexpr const char* storeKey = "start_with";
    using Open = std::function<void(const SavedSource&)>;

    explicit StartChoice(StoreThread& thread, QObject* parent = nullptr);

    start_rules::StartWith choice() const { return _choice; }
    bool lastSource() const { return _choice == start_rules::StartWith::LastSource; }
    // Takes effect at once and is written to the store; a write that fails is dropped (the next start
    // then begins as the store still says).
    void setLastSource(bool lastSource);

    // Completes when the stored choice has been read (a read that fails keeps the default).
    QCoro::Task<void> load();
    // At start: reads the stored choice and the saved sources, and hands the source to open, if any, to
    // `open`. Returns whether it did. Never throws: a store that cannot be read starts at the login screen.
    QCoro::Task<bool> openAtStart(Open open);

signals:
    void changed();

private:
    StoreThread& _thread;
    start_rules::StartWith _choice = start_rules::StartWith::LoginScreen;
    bool _chosen = false; // set by the user in this run: a later read does not replace it
};
