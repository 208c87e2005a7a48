#include "providers/server_provider.h"

#include "core/errors.h"
#include "models/server_info.h"
#include "services/http.h"
#include "services/storage_service.h"
#include "services/xtream_api.h"

#include <QUrl>

std::string connectionName(const std::string& address, const std::string& username,
                           const std::optional<std::string>& portalName) {
    if (portalName && !portalName->empty())
        return *portalName + " - " + username;
    // An address without a scheme has no host part, and the name then ends with "@".
    const QString host = QUrl(QString::fromStdString(address)).host();
    return username + "@" + host.toStdString();
}

std::optional<std::string> reportedStreamBase(const ServerInfo& info) {
    if (info.url().empty() || info.port().empty())
        return std::nullopt;
    const std::string protocol = info.serverProtocol().empty() ? "http" : info.serverProtocol();
    return protocol + "://" + info.url() + ":" + info.port();
}

ServerProvider::ServerProvider(StorageService& storage, QObject* parent)
    : QObject(parent), _storage(storage),
      _apiFactory([](const XtreamServer& server) { return std::make_shared<XtreamApi>(server); }) {}

ServerProvider::~ServerProvider() = default;

void ServerProvider::setApiFactory(ApiFactory factory) {
    _apiFactory = std::move(factory);
}

QCoro::Task<bool> ServerProvider::connect(std::string address, std::string username, std::string password,
                                          std::optional<std::string> portalName) {
    const Attempt attempt{std::move(address), std::move(username), std::move(password), std::move(portalName),
                          std::nullopt};
    const bool connected = co_await _connect(attempt);
    co_return connected;
}

QCoro::Task<bool> ServerProvider::connectTrusting(std::string fingerprint) {
    if (!_untrusted)
        co_return false;
    Attempt attempt = *_untrusted;
    attempt.pinnedCertificate = std::move(fingerprint);
    const bool connected = co_await _connect(attempt);
    co_return connected;
}

void ServerProvider::trustCertificate() {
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

    const std::string& address = attempt.address;
    const std::string& username = attempt.username;
    const std::string& password = attempt.password;
    // A failure after the login took effect (saving) leaves the record, client and account in place.
    try {
        XtreamServer record(connectionName(address, username, attempt.portalName), address, username,
                            password);
        if (attempt.pinnedCertificate)
            record = record.withPinnedCertificate(*attempt.pinnedCertificate);
        std::shared_ptr<XtreamApi> api = _apiFactory(record);

        const LoginResult result = co_await api->login();

        // Streams come from the panel the user chose unless the panel names an address that is no
        // weaker than its own.
        if (auto base = reportedStreamBase(result.serverInfo); base && record.mayStreamFrom(*base)) {
            record = record.copyWith(std::move(base));
            api->setServer(record);
        }

        _server = record;
        _api = api;
        _userInfo = result.userInfo;
        _isLoading = false;
        emit changed();

        // The saved copy carries the time of use; the connection's own record keeps it absent.
        co_await _storage.saveServer(record);
        co_return true;
    } catch (const UntrustedCertificateException& e) {
        _error = stripExceptionPrefix(errorText(e));
        // A certificate that changed since it was trusted is refused, never offered again here.
        if (!e.changed() && !e.fingerprint().empty()) {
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

QCoro::Task<bool> ServerProvider::reconnect(XtreamServer saved) {
    // The saved name and stream base are not reused: both come from this connect. A certificate the
    // user trusted for this server is.
    const Attempt attempt{saved.url(), saved.username(), saved.password(), std::nullopt,
                          saved.pinnedCertificate()};
    const bool connected = co_await _connect(attempt);
    co_return connected;
}

void ServerProvider::connect(const QString& address, const QString& username, const QString& password,
                             const QString& portalName) {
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
    std::optional<XtreamServer> entry;
    try {
        for (XtreamServer& saved : co_await _storage.getSavedServers())
            if (saved.url() == address && saved.username() == username) {
                entry = std::move(saved);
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
    if (_api)
        _api->dispose();
    _server.reset();
    _api.reset();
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
    return {
        {QStringLiteral("name"), QString::fromStdString(_server->name())},
        {QStringLiteral("url"), QString::fromStdString(_server->url())},
        {QStringLiteral("username"), QString::fromStdString(_server->username())},
        {QStringLiteral("streamBaseUrl"),
         _server->streamBaseUrl() ? QVariant(QString::fromStdString(*_server->streamBaseUrl())) : QVariant()},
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

QVariant ServerProvider::apiForQml() const {
    return _api ? QVariant::fromValue(_api) : QVariant();
}
