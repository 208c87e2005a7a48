#pragma once

#include "models/saved_source.h"
#include "models/user_info.h"
#include "providers/shared_list.h"
#include "services/source.h"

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

// The connection to one source: opens it (a panel logs in), keeps the connected source, its saved record
// and the account record, and tells the screens whether a connect is running and why the last one
// failed. The application root shows the login screen until both `server` and `source` are present.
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
    // The connected source as an opaque value for the holders' loads; undefined when not connected.
    Q_PROPERTY(QVariant source READ sourceForQml NOTIFY changed)
    // The same value under the name the pages have used for it.
    Q_PROPERTY(QVariant api READ sourceForQml NOTIFY changed)
    // SHA-256 fingerprint of the certificate that made the last connect fail because no authority
    // vouches for it; the user may trust it with trustCertificate(). Empty otherwise.
    Q_PROPERTY(QString untrustedCertificate READ untrustedCertificateForQml NOTIFY changed)

public:
    using SourceFactory = std::function<SourcePtr(const SavedSource&)>;

    // `storage` is where successful connections are saved; it must outlive the holder.
    explicit ServerProvider(StorageService& storage, QObject* parent = nullptr);
    ~ServerProvider() override;

    // The connected source's record as it is saved (name, address, trust; the password too).
    const std::optional<SavedSource>& server() const { return _server; }
    const SourcePtr& source() const { return _source; }
    const std::optional<UserInfo>& userInfo() const { return _userInfo; }
    bool isLoading() const { return _isLoading; }
    const std::optional<std::string>& error() const { return _error; }
    bool isConnected() const { return _server.has_value() && _source != nullptr; }

    // Completes with true once logged in and saved; false after any failure, whose text is in `error`. Never
    // throws.
    QCoro::Task<bool> connect(std::string address, std::string username, std::string password,
                              std::optional<std::string> portalName = std::nullopt);
    // Connects again with a saved record: its address, credentials, name and trusted certificate; what
    // the source reports at this connect (a panel's stream base) is worked out anew.
    QCoro::Task<bool> reconnect(SavedSource saved);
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

    // How a connect makes the source of a record; the default is makeSource. Tests use it to shorten
    // time limits.
    void setSourceFactory(SourceFactory factory);

signals:
    void changed();

private:
    // What a connect opens; a certificate the user trusted from the error replaces the record's pin.
    struct Attempt {
        SavedSource record;
        std::optional<std::string> trusting;
    };
    QCoro::Task<bool> _connect(Attempt attempt);
    QString untrustedCertificateForQml() const;
    QCoro::Task<void> _reconnectSaved(std::string address, std::string username);
    QString errorForQml() const;
    bool hasError() const { return _error.has_value(); }
    bool hasServer() const { return _server.has_value(); }
    bool hasApi() const { return _source != nullptr; }
    QVariantMap serverForQml() const;
    QVariantMap userInfoForQml() const;
    QVariant sourceForQml() const;

    StorageService& _storage;
    SourceFactory _sourceFactory;
    std::optional<SavedSource> _server;
    SourcePtr _source;
    std::optional<UserInfo> _userInfo;
    bool _isLoading = false;
    std::optional<std::string> _error;
    // The last connect, when it failed on a certificate the user may choose to trust.
    std::optional<Attempt> _untrusted;
    std::string _untrustedFingerprint;
};
