/*
 * Fetches the remote configuration, keeps a JSON copy in the preferences store and falls back on
 * that copy when a load fails. load() settles _config and _error before it lowers _isLoading and
 * emits changed, so listeners never see a half-finished result. The remaining methods turn _config
 * into Qt values for QML; they compute them anew at each read and hold no state of their own.
 */
#include "providers/config_provider.h"

#include "core/errors.h"
#include "services/preferences_store.h"
#include "services/store_thread.h"

#include <QJsonDocument>
#include <QPointer>

#include <exception>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QVariantMap featuresMap(const PortalFeatures& f) {
    return {{"liveTV", f.liveTV()},
            {"vodMovies", f.vodMovies()},
            {"series", f.series()},
            {"catchup", f.catchup()},
            {"radio", f.radio()}};
}

} // namespace

ConfigProvider::ConfigProvider(FirebaseConfigService service, StoreAccess store, QObject* parent)
    : QObject(parent), _service(std::move(service)), _store(std::move(store)) {
    // The application's copy is written on the store's thread, so the window never waits for it.
    _writeOnStoreThread = !_store;
    // The default is filled in after the flag has been taken, as _store is no longer empty from
    // here on. It is a function so that the store is opened at first use, where _loadCachedConfig
    // can catch a failure to open it.
    if (!_store)
        _store = []() -> PreferencesStore& { return PreferencesStore::instance(); };
}

void ConfigProvider::loadConfig() {
    // The task runs on by itself; load() never throws.
    load();
}

QCoro::Task<void> ConfigProvider::load() {
    // The holder may be destroyed while the fetch is pending. The pointer then turns null, and no
    // member may be touched after the wait until it has been tested.
    QPointer<ConfigProvider> self(this);
    _isLoading = true;
    _error.reset();
    emit changed();

    std::exception_ptr failure;
    try {
        AppRemoteConfig fetched = co_await _service.fetchConfig();
        if (!self)
            co_return;
        _config = std::move(fetched);
        _error.reset();
        _cacheConfig(_config);
    } catch (...) {
        // Only noted here; the fallback below runs outside the handler, and the saved pointer
        // keeps the exception alive for its text.
        failure = std::current_exception();
    }
    // Needed a second time for a fetch that failed: the exception skips the test inside the try
    // block.
    if (!self)
        co_return;

    if (failure) {
        if (auto cached = _loadCachedConfig()) {
            _config = std::move(*cached);
            _error.reset();
        } else {
            // Without a usable copy _config stays as it was, so a failed retry does not take away
            // a configuration loaded earlier.
            _error = stripExceptionPrefix(errorText(failure));
        }
    }
    _isLoading = false;
    emit changed();
}

void ConfigProvider::_cacheConfig(const AppRemoteConfig& config) {
    if (_writeOnStoreThread) {
        // Runs on by itself; a copy that could not be written is only missed at a later offline start.
        StoreThread::instance().setString(cacheKey, config.toJson().dump());
        return;
    }
    _store().setString(cacheKey, config.toJson().dump());
}

std::optional<AppRemoteConfig> ConfigProvider::_loadCachedConfig() {
    // Any failure here, of the store itself or of decoding its value, means there is no usable
    // copy; an undecodable value is left where it is.
    try {
        const auto text = _store().getString(cacheKey);
        if (!text)
            return std::nullopt;
        const auto json = nlohmann::json::parse(*text);
        // Valid JSON may still be a bare number or an array, which cannot be a configuration.
        if (!json.is_object())
            return std::nullopt;
        return AppRemoteConfig::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString ConfigProvider::errorQString() const {
    return _error ? qs(*_error) : QString();
}

QVariantMap ConfigProvider::configMap() const {
    const std::string text = _config.toJson().dump();
    // Going through JSON text lets Qt build the nested maps and lists, so QML sees the keys that
    // toJson writes.
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).toVariant().toMap();
}

QVariantList ConfigProvider::activePortalList() const {
    QVariantList list;
    for (const auto& portal : _config.activePortals())
        list.append(QVariantMap{{"name", qs(portal.name())},
                                {"address", qs(portal.address())},
                                {"features", featuresMap(portal.features())}});
    return list;
}

QString ConfigProvider::liveStreamExtension() const {
    return qs(_config.liveStreamExtension());
}

QString ConfigProvider::colorText(Argb color) {
    // Eight hex digits padded with zeros keep a low alpha from shortening the text: 0x0A0B0C0D
    // gives "#0A0B0C0D", not "#A0B0C0D".
    return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

QVariantMap ConfigProvider::themeMap() const {
    const auto& theme = _config.theme();
    return {{"primary", colorText(theme.primary())},
            {"accent", colorText(theme.accent())},
            {"background", colorText(theme.background())},
            {"backgroundImageUrl", qs(theme.backgroundImageUrl())},
            {"hasBackgroundImage", theme.hasBackgroundImage()},
            {"primaryColor", qs(theme.primaryColor())},
            {"accentColor", qs(theme.accentColor())},
            {"backgroundColor", qs(theme.backgroundColor())},
            {"containerOpacity", theme.containerOpacity()},
            {"themeMode", qs(theme.themeMode())}};
}

QVariantMap ConfigProvider::updateInfoMap() const {
    const UpdateInfo info = UpdateService().checkForUpdate(_config);
    return {{"hasUpdate", info.hasUpdate},
            {"forceUpdate", info.forceUpdate},
            {"currentVersion", QString::fromLatin1(UpdateService::currentVersion)},
            {"latestVersion", qs(info.latestVersion)},
            {"updateMessage", qs(info.updateMessage)},
            {"downloadUrl", qs(info.downloadUrl)}};
}
