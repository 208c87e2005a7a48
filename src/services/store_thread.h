#pragma once

#include "services/secret_vault.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class PreferencesStore;

// The thread that owns the preferences store and the vault. Disk writes (synchronous=FULL) and the
// keyring conversation (up to seconds) happen here, never on the window's thread: callers post a job
// and await its QFuture through QCoro. Jobs run one at a time in the order they were posted, on one
// SQLite connection that belongs to this thread.
//
// The store is opened by the first job. A store file that is damaged (empty, not a database, a
// damaged page found when it is first opened or by any later read or write) is moved aside as
// "<name>.damaged-<time>" and a fresh store is started with what could still be read; the job's
// caller gets no failure for it, but `notice` tells the user what happened.
class StoreThread : public QObject {
    Q_OBJECT
    // What the user should be told about the store (a damaged file replaced); empty when nothing.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    struct Files {
        QString store;   // the SQLite file
        QString keyFile; // the vault's key file (used when no keyring answers)
        SecretVault::Options vault;
    };

    // What a job is given: the store and the vault, opened on first use on this thread.
    class Session {
    public:
        ~Session();
        PreferencesStore& store();
        SecretVault& vault();
        // After a committed change of `key`, listeners on the window's thread hear `written(key)`.
        void announce(const std::string& key);

    private:
        friend class StoreThread;
        explicit Session(StoreThread& owner);
        StoreThread& _owner;
        std::unique_ptr<PreferencesStore> _store;
        std::unique_ptr<SecretVault> _vault;
    };

    explicit StoreThread(Files files, QObject* parent = nullptr);
    ~StoreThread() override; // waits for the jobs already posted, then closes the store

    // The application's: "preferences.sqlite" and "master.key" in dataDirectory().
    static StoreThread& instance();

    const Files& files() const { return _files; }
    QString notice() const { return _notice; }

    // Runs `job(Session&)` on the store's thread. Its result, or its failure, arrives through the
    // future. The job must not capture references to objects that may go before it runs.
    template <typename Job> auto run(Job job) -> QFuture<std::invoke_result_t<Job&, Session&>> {
        using Result = std::invoke_result_t<Job&, Session&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        _post([this, promise, job = std::move(job)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    job(*_session);
                } else {
                    promise->addResult(job(*_session));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            _forwardNotice();
            promise->finish();
        });
        return future;
    }

    // Convenience jobs over the key-value store, for callers that need no transaction of their own.
    QFuture<std::optional<std::string>> getString(std::string key);
    QFuture<void> setString(std::string key, std::string value);

signals:
    // A store change committed by a job of this thread (for example "saved_servers").
    void written(const QString& key);
    void noticeChanged();

private:
    void _post(std::function<void()> work);
    // On the store's thread, after each job: a recovery of the store file made since the last one
    // (by this thread's store or by another connection of this process) reaches `notice`.
    void _forwardNotice();

    Files _files;
    QThread _thread;
    QObject* _context = nullptr; // lives on _thread; jobs are queued to it
    std::unique_ptr<Session> _session;
    QString _notice;          // read and written on the window's thread only
    QString _forwardedNotice; // the store's thread's own
};
