#pragma once

#include "models/server.h"
#include "models/server_info.h"
#include "models/user_info.h"
#include "providers/shared_list.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class StorageService;
class XtreamApi;

// The connection to one panel account: logs in, keeps the connected server record, its panel client and the
// account record, and tells the screens whether a connect is running and why the last one failed. The
// application root shows the login screen until both `server` and `api` are present.
class ServerProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorForQml NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    Q_PROPERTY(bool hasServer READ hasServer NOTIFY changed)
    Q_PROPERTY(bool hasApi READ hasApi NOTIFY changed)
    // name, url, username, streamBaseUrl of the connected record (never its password); empty when idle.
    Q_PROPERTY(QVariantMap server READ serverForQml NOTIFY changed)
    // username, status, expDate, activeCons, maxConnections, expiryDisplay; empty when idle.
    Q_PROPERTY(QVariantMap userInfo READ userInfoForQml NOTIFY changed)
    // The panel client as an opaque value for the holders' loads; undefined when not connected.
    Q_PROPERTY(QVariant api READ apiForQml NOTIFY changed)
    // SHA-256 fingerprint of the certificate that made the last connect fail because no authority
    // vouches for it; the user may trust it with trustCertificate(). Empty otherwise.
    Q_PROPERTY(QString untrustedCertificate READ untrustedCertificateForQml NOTIFY changed)

public:
    using ApiFactory = std::function<std::shared_ptr<XtreamApi>(const XtreamServer&)>;

    // `storage` is where successful connections are saved; it must outlive the holder.
    explicit ServerProvider(StorageService& storage, QObject* parent = nullptr);
    ~ServerProvider() override;

    const std::optional<XtreamServer>& server() const { return _server; }
    std::shared_ptr<XtreamApi> api() const { return _api; }
    const std::optional<UserInfo>& userInfo() const { return _userInfo; }
    bool isLoading() const { return _isLoading; }
    const std::optional<std::string>& error() const { return _error; }
    bool isConnected() const { return _server.has_value() && _api != nullptr; }

    // Completes with true once logged in and saved; false after any failure, whose text is in `error`. Never
    // throws.
    QCoro::Task<bool> connect(std::string address, std::string username, std::string password,
                              std::optional<std::string> portalName = std::nullopt);
    // Connects again with a saved record's address and credentials; the name and the stream base are worked
    // out anew.
    QCoro::Task<bool> reconnect(XtreamServer saved);
    Q_INVOKABLE void disconnect();

    // For QML: starts a connect; progress and outcome show in the properties.
    Q_INVOKABLE void connect(const QString& address, const QString& username, const QString& password,
                             const QString& portalName = QString());
    // For QML: reconnects to the saved server with this address and username. The password is looked up
    // here, so it never has to travel through the interface.
    Q_INVOKABLE void reconnect(const QString& address, const QString& username);

    // Repeats the connect that failed on an untrusted certificate, trusting exactly that certificate
    // for the panel's host and port; a successful connect saves the trust with the server.
    Q_INVOKABLE void trustCertificate();
    QCoro::Task<bool> connectTrusting(std::string fingerprint);

    // How a connect builds its panel client; the default makes a plain XtreamApi. Tests use it to shorten
    // time limits.
    void setApiFactory(ApiFactory factory);

signals:
    void changed();

private:
    struct Attempt {
        std::string address, username, password;
        std::optional<std::string> portalName;
        std::optional<std::string> pinnedCertificate;
    };
    QCoro::Task<bool> _connect(Attempt attempt);
    QString untrustedCertificateForQml() const;
    QCoro::Task<void> _reconnectSaved(std::string address, std::string username);
    QString errorForQml() const;
    bool hasError() const { return _error.has_value(); }
    bool hasServer() const { return _server.has_value(); }
    bool hasApi() const { return _api != nullptr; }
    QVariantMap serverForQml() const;
    QVariantMap userInfoForQml() const;
    QVariant apiForQml() const;

    StorageService& _storage;
    ApiFactory _apiFactory;
    std::optional<XtreamServer> _server;
    std::shared_ptr<XtreamApi> _api;
    std::optional<UserInfo> _userInfo;
    bool _isLoading = false;
    std::optional<std::string> _error;
    // The last connect, when it failed on a certificate the user may choose to trust.
    std::optional<Attempt> _untrusted;
    std::string _untrustedFingerprint;
};

// The record's display name: "<portal> - <username>" for a named portal, else "<username>@<host>".
std::string connectionName(const std::string& address, const std::string& username,
                           const std::optional<std::string>& portalName);

// The stream base the panel reports, or absent when it leaves out its host or port.
std::optional<std::string> reportedStreamBase(const ServerInfo& info);
