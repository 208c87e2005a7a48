#pragma once

// Holds the remote configuration in force for the whole run. A load asks the configuration
// service; a good answer is kept in the preferences store under "player_orv_config", and when the
// service cannot be reached that copy is used instead. Listeners are notified twice per load: when
// it starts and when it ends.
//
// The start-up code calls loadConfig() right after creating the holder.

#include "models/app_config.h"
#include "services/firebase_config_service.h"
#include "services/update_service.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

class PreferencesStore;

class ConfigProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // The failure text of the last load that had no cached copy to fall back on; empty when none.
    Q_PROPERTY(QString error READ errorQString NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The configuration in its cache form (the same keys and nesting as toJson).
    Q_PROPERTY(QVariantMap config READ configMap NOTIFY changed)
    // [{name, address, features: {liveTV, vodMovies, series, catchup, radio}}] in document order.
    Q_PROPERTY(QVariantList activePortals READ activePortalList NOTIFY changed)
    Q_PROPERTY(QString liveStreamExtension READ liveStreamExtension NOTIFY changed)
    // The glass frame's theme: primary, accent, background as "#AARRGGBB" (parsed, with fallbacks),
    // backgroundImageUrl, hasBackgroundImage, and the raw texts of the configuration.
    Q_PROPERTY(QVariantMap theme READ themeMap NOTIFY changed)
    // The update check against the configuration in force: hasUpdate, forceUpdate, currentVersion,
    // latestVersion, updateMessage, downloadUrl.
    Q_PROPERTY(QVariantMap updateInfo READ updateInfoMap NOTIFY changed)

public:
    static constexpr const char* cacheKey = "player_orv_config";
    using StoreAccess = std::function<PreferencesStore&()>;

    // `store` opens the preferences store (it may throw); by default the application's store.
    explicit ConfigProvider(FirebaseConfigService service = FirebaseConfigService(), StoreAccess store = {},
                            QObject* parent = nullptr);

    const AppRemoteConfig& config() const { return _config; }
    bool isLoading() const { return _isLoading; }
    const std::optional<std::string>& error() const { return _error; }
    std::vector<PortalConfig> activePortals() const { return _config.activePortals(); }

    // Starts a load and returns at once (the retry action of the login screen).
    Q_INVOKABLE void loadConfig();
    // The load itself; never fails.
    QCoro::Task<void> load();

    QString errorQString() const;
    bool hasError() const { return _error.has_value(); }
    QVariantMap configMap() const;
    QVariantList activePortalList() const;
    QString liveStreamExtension() const;
    QVariantMap themeMap() const;
    QVariantMap updateInfoMap() const;

    // "#AARRGGBB".
    static QString colorText(Argb color);

signals:
    void changed();

private:
    void _cacheConfig(const AppRemoteConfig& config);
    std::optional<AppRemoteConfig> _loadCachedConfig();

    FirebaseConfigService _service;
    StoreAccess _store;
    bool _writeOnStoreThread = false;
    AppRemoteConfig _config;
    bool _isLoading = true;
    std::optional<std::string> _error;
};
