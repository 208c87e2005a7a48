#include "services/firebase_config_service.h"

#include "core/errors.h"
#include "services/http.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

using panel_json::Element;
using panel_json::Object;

namespace {

// Follows `path` from `start`; none when a step is missing or null. Every step but the last must be
// an object: anything else there is a malformed document.
std::optional<Element> follow(std::optional<Element> start, std::initializer_list<std::string_view> path) {
    std::optional<Element> at = start;
    for (const auto key : path) {
        if (!at)
            return std::nullopt;
        at = panel_json::find(panel_json::expectObject(*at, "the value holding \"" + std::string(key) + "\""),
                              key);
    }
    return at;
}

std::optional<Element> field(Object fields, std::string_view key) {
    return panel_json::find(fields, key);
}

// The "fields" object of a map-typed field; none when any step is absent.
std::optional<Object> mapFields(std::optional<Element> typedValue, std::string_view what) {
    auto fields = follow(typedValue, {"mapValue", "fields"});
    if (!fields)
        return std::nullopt;
    return panel_json::expectObject(*fields, what);
}

std::string stringField(Object fields, std::string_view key, std::string_view fallback) {
    auto value = follow(field(fields, key), {"stringValue"});
    if (!value)
        return std::string(fallback);
    if (!value->is_string())
        throw OrvException("Unexpected type: the stringValue of \"" + std::string(key) +
                           "\" is not a string");
    return std::string(value->get_string().value_unsafe());
}

bool boolField(Object fields, std::string_view key, bool fallback) {
    auto value = follow(field(fields, key), {"booleanValue"});
    if (!value)
        return fallback;
    if (!value->is_bool())
        throw OrvException("Unexpected type: the booleanValue of \"" + std::string(key) +
                           "\" is not a boolean");
    return value->get_bool().value_unsafe();
}

std::optional<double> parseReal(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

FirebaseConfigService::FirebaseConfigService(ConfigSettings settings, std::chrono::milliseconds timeLimit)
    : _settings(std::move(settings)), _timeLimit(timeLimit) {}

QCoro::Task<AppRemoteConfig> FirebaseConfigService::fetchConfig() const {
    // Checked before anything is sent: a half-built or plain-HTTP address is never called.
    const QString url = QString::fromStdString(_settings.documentUrl());
    const auto limit = _timeLimit;

    HttpClient client;
    const HttpResponse response = co_await client.get(url, limit, {}, answer_limits::configDocument);
    if (response.status == 404)
        co_return AppRemoteConfig::defaults(); // the document does not exist
    if (response.status != 200)
        throw OrvException("Failed to fetch config (" + std::to_string(response.status) + ")");
    co_return parseDocument(decodeBody(response.body, response.contentType));
}

AppRemoteConfig FirebaseConfigService::parseDocument(std::string_view utf8) {
    const panel_json::Document document(utf8);
    const Object root = panel_json::expectObject(document.root(), "the configuration document");
    const auto fields = panel_json::find(root, "fields");
    if (!fields)
        return AppRemoteConfig::defaults();
    return _parseFirestoreFields(panel_json::expectObject(*fields, "fields"));
}

AppRemoteConfig FirebaseConfigService::_parseFirestoreFields(Object fields) {
    std::vector<PortalConfig> portals;
    if (auto values = follow(field(fields, "portals"), {"arrayValue", "values"});
        values && values->is_array()) {
        const panel_json::Array list = panel_json::expectArray(*values, "portals");
        for (const Element element : list) {
            const Object typed = panel_json::expectObject(element, "portal");
            // A portal that is not a map is skipped, the others keep their order.
            const auto mapValue = panel_json::find(typed, "mapValue");
            if (!mapValue || !mapValue->is_object())
                continue;
            const auto portalFields = panel_json::find(mapValue->get_object().value_unsafe(), "fields");
            if (!portalFields || !portalFields->is_object())
                continue;
            portals.push_back(_parsePortal(portalFields->get_object().value_unsafe()));
        }
    }

    AppThemeConfig theme = AppThemeConfig::defaults();
    if (const auto t = mapFields(field(fields, "theme"), "theme")) {
        const AppThemeConfig::Fields d;
        theme = AppThemeConfig({
            .primaryColor = stringField(*t, "primaryColor", d.primaryColor),
            .accentColor = stringField(*t, "accentColor", d.accentColor),
            .backgroundColor = stringField(*t, "backgroundColor", d.backgroundColor),
            .backgroundImageUrl = stringField(*t, "backgroundImageUrl", d.backgroundImageUrl),
            .containerOpacity = _parseDouble(field(*t, "containerOpacity")),
            .themeMode = stringField(*t, "themeMode", d.themeMode),
        });
    }

    AppVersionsConfig versions = AppVersionsConfig::defaults();
    if (const auto v = mapFields(field(fields, "appVersions"), "appVersions"))
        versions = _parseAppVersions(*v);

    const AppRemoteConfig::Fields d;
    return AppRemoteConfig({
        .portals = std::move(portals),
        .defaultStreamType = stringField(fields, "defaultStreamType", d.defaultStreamType),
        .showExpiration = boolField(fields, "showExpiration", d.showExpiration),
        .showSettingsButton = boolField(fields, "showSettingsButton", d.showSettingsButton),
        .apkDownloadUrl = stringField(fields, "apkDownloadUrl", d.apkDownloadUrl),
        .webAppUrl = stringField(fields, "webAppUrl", d.webAppUrl),
        .windowsDownloadUrl = stringField(fields, "windowsDownloadUrl", d.windowsDownloadUrl),
        .theme = std::move(theme),
        .appVersions = std::move(versions),
    });
}

PortalConfig FirebaseConfigService::_parsePortal(Object fields) {
    const auto featureFields = mapFields(field(fields, "features"), "features");
    PortalFeatures features = PortalFeatures::defaults();
    if (featureFields) {
        const PortalFeatures::Fields d;
        features = PortalFeatures({
            .liveTV = boolField(*featureFields, "liveTV", d.liveTV),
            .vodMovies = boolField(*featureFields, "vodMovies", d.vodMovies),
            .series = boolField(*featureFields, "series", d.series),
            .catchup = boolField(*featureFields, "catchup", d.catchup),
            .radio = boolField(*featureFields, "radio", d.radio),
        });
    }
    const PortalConfig::Fields d;
    return PortalConfig({
        .name = stringField(fields, "name", d.name),
        .address = stringField(fields, "address", d.address),
        .enabled = boolField(fields, "enabled", d.enabled),
        .features = features,
    });
}

AppVersionsConfig FirebaseConfigService::_parseAppVersions(Object fields) {
    return AppVersionsConfig({
        .android = _parsePlatformVersion(mapFields(field(fields, "android"), "android")),
        .web = _parsePlatformVersion(mapFields(field(fields, "web"), "web")),
        .windows = _parsePlatformVersion(mapFields(field(fields, "windows"), "windows")),
    });
}

PlatformVersionConfig FirebaseConfigService::_parsePlatformVersion(std::optional<Object> fields) {
    if (!fields)
        return PlatformVersionConfig::defaults();
    const PlatformVersionConfig::Fields d;
    return PlatformVersionConfig({
        .latestVersion = stringField(*fields, "latestVersion", d.latestVersion),
        .forceUpdate = boolField(*fields, "forceUpdate", d.forceUpdate),
        .updateMessage = stringField(*fields, "updateMessage", d.updateMessage),
    });
}

double FirebaseConfigService::_parseDouble(std::optional<Element> typedValue) {
    constexpr double fallback = 0.1;
    if (!typedValue)
        return fallback;
    const Object typed = panel_json::expectObject(*typedValue, "containerOpacity");
    if (const auto real = panel_json::find(typed, "doubleValue")) {
        if (real->is_int64())
            return double(real->get_int64().value_unsafe());
        if (real->is_uint64())
            return double(real->get_uint64().value_unsafe());
        if (real->is_double())
            return real->get_double().value_unsafe();
        throw OrvException("Unexpected type: the doubleValue of \"containerOpacity\" is not a number");
    }
    if (const auto integer = panel_json::find(typed, "integerValue"))
        return parseReal(panel_json::textForm(*integer)).value_or(fallback);
    return fallback;
}
