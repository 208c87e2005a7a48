/*
 * Runs the store's work on one dedicated thread. Jobs are queued to a context object living there,
 * so they run in posting order and share one session, whose store and vault are created when a job
 * first asks for them. After each job, a changed recovery notice is sent back to the thread the
 * object lives on. Destruction queues a closing job behind the others and waits for the thread to
 * end.
 */
#include "services/store_thread.h"

#include "services/app_paths.h"
#include "services/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

StoreThread::Session::Session(StoreThread& owner) : _owner(owner) {}

// Defined here because unique_ptr needs the complete PreferencesStore type to delete it, and the
// header only declares it.
StoreThread::Session::~Session() = default;

PreferencesStore& StoreThread::Session::store() {
    // A failed open leaves the store closed; the next job tries again.
    if (!_store)
        _store = PreferencesStore::openOrRecover(_owner._files.store, nullptr);
    return *_store;
}

SecretVault& StoreThread::Session::vault() {
    if (!_vault)
        _vault = std::make_unique<SecretVault>(_owner._files.keyFile, _owner._files.vault);
    return *_vault;
}

void StoreThread::Session::announce(const std::string& key) {
    emit _owner.written(QString::fromStdString(key));
}

StoreThread::StoreThread(Files files, QObject* parent)
    : QObject(parent), _files(std::move(files)), _session(new Session(*this)) {
    _thread.setObjectName(QStringLiteral("orv-store"));
    // Has no parent, because Qt refuses to move an object with a parent to another thread.
    _context = new QObject;
    _context->moveToThread(&_thread);
    _thread.start();
}

StoreThread::~StoreThread() {
    // The last job closes the connection on the thread that opened it, then ends the thread.
    _post([this] {
        _session->_store.reset();
        _session->_vault.reset();
        delete _context;
        QThread::currentThread()->quit();
    });
    // Jobs use _session and _files, so these members must outlive the thread; they are destroyed
    // only after this wait returns.
    _thread.wait();
}

void StoreThread::_forwardNotice() {
    const QString notice = PreferencesStore::lastRecoveryNotice(_files.store);
    // Without this check every job would emit noticeChanged again for the same notice.
    if (notice == _forwardedNotice)
        return;
    _forwardedNotice = notice;
    QMetaObject::invokeMethod(
        this,
        [this, notice] {
            _notice = notice;
            emit noticeChanged();
        },
        Qt::QueuedConnection);
}

void StoreThread::_post(std::function<void()> work) {
    // Queued even when called from the store's thread, so a job posted by a job runs after it, not
    // inside it.
    QMetaObject::invokeMethod(_context, std::move(work), Qt::QueuedConnection);
}

StoreThread& StoreThread::instance() {
    static std::unique_ptr<StoreThread> thread;
    if (!thread) {
        const QDir dir(dataDirectory());
        thread = std::make_unique<StoreThread>(Files{dir.filePath(QStringLiteral("preferences.sqlite")),
                                                     dir.filePath(QStringLiteral("master.key")),
                                                     SecretVault::Options{}});
        // Closed with the application object, while Qt's connection registry still exists.
        qAddPostRoutine([] { thread.reset(); });
    }
    return *thread;
}

QFuture<std::optional<std::string>> StoreThread::getString(std::string key) {
    return run([key](Session& session) { return session.store().getString(key); });
}

QFuture<void> StoreThread::setString(std::string key, std::string value) {
    return run([key, value](Session& session) {
        session.store().setString(key, value);
        // Reached only if setString did not throw, so a failed write is not announced.
        session.announce(key);
    });
}
