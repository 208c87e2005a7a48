/*
 * Sends every connect through _connect, which builds a source from a record, opens it, publishes
 * the record, source and account, and then saves the record. The public connect, reconnect and
 * trust calls prepare the Attempt it works on. Outcomes land in members that QML reads through
 * properties, refreshed by the changed signal. The QML overloads drop the returned task, which
 * runs on by itself, while C++ callers can await its result.
 */
#include "providers/server_provider.h"

#include "core/errors.h"
#include "services/http.h"
#include "services/panel_source.h"
#include "services/storage_service.h"

ServerProvider::ServerProvider(StorageService& storage, QObject* parent)
    : QObject(parent), _storage(storage), _sourceFactory(&makeSource) {}

ServerProvider::~ServerProvider() = default;

void ServerProvider::setSourceFactory(SourceFactory factory) {
    _sourceFactory = std::move(factory);
}

QCoro::Task<bool> ServerProvider::connect(std::string address, std::string username, std::string password,
                                          std::optional<std::string> portalName) {
    // The name is built first because the next statement moves address and username away.
    std::string name = connectionName(address, username, portalName);
    const Attempt attempt{
        SavedSource::panel(std::move(name), std::move(address), std::move(username), std::move(password)),
        std::nullopt};
    const bool connected = co_await _connect(attempt);
    co_return connected;
}

QCoro::Task<bool> ServerProvider::connectTrusting(std::string fingerprint) {
    if (!_untrusted)
        co_return false;
    // A copy is needed, as _connect resets _untrusted before it uses the attempt. The fingerprint
    // comes by value for the same reason: trustCertificate passes the member that _connect clears.
    Attempt attempt = *_untrusted;
    attempt.trusting = std::move(fingerprint);
    const bool connected = co_await _connect(attempt);
    co_return connected;
}

void ServerProvider::trustCertificate() {
    // The fingerprint is non-empty only while _untrusted holds the failed attempt; the two are set
    // and cleared together.
    if (_untrustedFingerprint.empty())
        return;
    [[maybe_unused]] auto running = connectTrusting(_untrustedFingerprint);
}

QString ServerProvider::untrustedCertificateForQml() const {
    return QString::fromStdString(_untrustedFingerprint);
}

QCoro::Task<bool> ServerProvider::_connect(Attempt attempt) {
    _isLoading = true;
    _error.reset();
    _untrusted.reset();
    _untrustedFingerprint.clear();
    emit changed();

    // A failure after the login took effect (saving) leaves the record, source and account in place.
    try {
        SavedSource record = attempt.record;
        if (attempt.trusting)
            record = record.trusting(*attempt.trusting);
        SourcePtr source = _sourceFactory(record);
        co_await source->open();

        // Reached only when open() succeeded, so a failed open keeps whatever record and source
        // were held before.
        _server = source->saved();
        _source = source;
        _userInfo = source->account();
        _isLoading = false;
        // Announced before the save, so listeners need not wait for the store. If saving then
        // fails, the result is false and the error is set although isConnected() is true.
        emit changed();

        // The saved copy carries the time of use; the connection's own record keeps it absent.
        co_await _storage.saveSource(*_server);
        co_return true;
    } catch (const UntrustedCertificateException& e) {
        _error = stripExceptionPrefix(errorText(e));
        // A certificate that changed since it was trusted is refused, never offered again here.
        if (!e.changed() && !e.fingerprint().empty()) {
            // Keeps the attempt with its credentials, so connectTrusting can repeat it without
            // asking for them again.
            _untrusted = attempt;
            _untrustedFingerprint = e.fingerprint();
        }
    } catch (...) {
        _error = stripExceptionPrefix(errorText(std::current_exception()));
    }
    _isLoading = false;
    emit changed();
    co_return false;
}

QCoro::Task<bool> ServerProvider::reconnect(SavedSource saved) {
    // The saved name and the certificate the user trusted for this source are kept.
    const Attempt attempt{saved.forConnect(), std::nullopt};
    const bool connected = co_await _connect(attempt);
    co_return connected;
}

void ServerProvider::connect(const QString& address, const QString& username, const QString& password,
                             const QString& portalName) {
    // An empty name from QML means none was given, so connectionName receives nullopt.
    std::optional<std::string> portal;
    if (!portalName.isEmpty())
        portal = portalName.toStdString();
    // Runs to its end on its own; its outcome shows in the properties.
    [[maybe_unused]] auto running =
        connect(address.toStdString(), username.toStdString(), password.toStdString(), std::move(portal));
}

void ServerProvider::reconnect(const QString& address, const QString& username) {
    [[maybe_unused]] auto running = _reconnectSaved(address.toStdString(), username.toStdString());
}

QCoro::Task<void> ServerProvider::_reconnectSaved(std::string address, std::string username) {
    std::optional<SavedSource> entry;
    // Name and password are left empty here: the match relies on identity() not depending on them.
    const std::string identity = SavedSource::panel({}, address, username, {}).identity();
    try {
        // Locked entries are passed over because their password cannot be read. The first match
        // wins; without one, no connect starts and the state stays as it was.
        for (SavedSourceEntry& saved : co_await _storage.getSavedSourceEntries())
            if (!saved.locked && saved.source.identity() == identity) {
                entry = std::move(saved.source);
                break;
            }
    } catch (...) {
        _error = stripExceptionPrefix(errorText(std::current_exception()));
        emit changed();
        co_return;
    }
    if (entry)
        co_await reconnect(std::move(*entry));
}

void ServerProvider::disconnect() {
    // Disposed explicitly because pages and running loads may hold copies of the shared pointer,
    // so resetting this one need not destroy the source.
    if (_source)
        _source->dispose();
    _server.reset();
    _source.reset();
    _userInfo.reset();
    _error.reset();
    _untrusted.reset();
    _untrustedFingerprint.clear();
    emit changed();
}

QString ServerProvider::errorForQml() const {
    return _error ? QString::fromStdString(*_error) : QString();
}

QVariantMap ServerProvider::serverForQml() const {
    if (!_server)
        return {};
    const auto& panel = _server->panelRecord();
    // A missing stream base goes out as an invalid QVariant, which QML reads as undefined instead
    // of an empty string.
    return {
        {QStringLiteral("name"), QString::fromStdString(_server->name())},
        {QStringLiteral("url"), QString::fromStdString(panel.url())},
        {QStringLiteral("username"), QString::fromStdString(panel.username())},
        {QStringLiteral("streamBaseUrl"),
         panel.streamBaseUrl() ? QVariant(QString::fromStdString(*panel.streamBaseUrl())) : QVariant()},
    };
}

QVariantMap ServerProvider::userInfoForQml() const {
    if (!_userInfo)
        return {};
    const UserInfo& info = *_userInfo;
    return {
        {QStringLiteral("username"), QString::fromStdString(info.username())},
        {QStringLiteral("status"), QString::fromStdString(info.status())},
        {QStringLiteral("expDate"), QString::fromStdString(info.expDate())},
        {QStringLiteral("activeCons"), QString::fromStdString(info.activeCons())},
        {QStringLiteral("maxConnections"), QString::fromStdString(info.maxConnections())},
        {QStringLiteral("expiryDisplay"), QString::fromStdString(info.expiryDisplay())},
    };
}

QVariant ServerProvider::sourceForQml() const {
    // The variant holds its own copy of the shared pointer, so a page that keeps it keeps the
    // source object alive even after disconnect().
    return _source ? QVariant::fromValue(_source) : QVariant();
}
