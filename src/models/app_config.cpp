#include "models/app_config.h"

#include "core/errors.h"

#include <cctype>
#include <charconv>

namespace {

using json = nlohmann::json;

[[noreturn]] void wrongType(const char* key, const char* expected, const json& value) {
    throw OrvException(std::string("Unexpected type: \"") + key + "\" must be " + expected + ", not " +
                       value.type_name());
}

const json* present(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireObject(const json& value, const char* what) {
    if (!value.is_object())
        wrongType(what, "an object", value);
}

std::string readString(const json& object, const char* key, std::string fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        wrongType(key, "a string", *value);
    return value->get<std::string>();
}

bool readBool(const json& object, const char* key, bool fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        wrongType(key, "a boolean", *value);
    return value->get<bool>();
}

double readNumber(const json& object, const char* key, double fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        wrongType(key, "a number", *value);
    return value->get<double>();
}

template <typename Record> Record readRecord(const json& object, const char* key, const Record& fallback) {
    const json* value = present(object, key);
    if (!value)
        return fallback;
    requireObject(*value, key);
    return Record::fromJson(*value);
}

} // namespace

// --- PortalFeatures ---------------------------------------------------------------------------

const PortalFeatures& PortalFeatures::defaults() {
    static const PortalFeatures value;
    return value;
}

PortalFeatures PortalFeatures::fromJson(const json& json) {
    requireObject(json, "features");
    const Fields d;
    return PortalFeatures({
        .liveTV = readBool(json, "liveTV", d.liveTV),
        .vodMovies = readBool(json, "vodMovies", d.vodMovies),
        .series = readBool(json, "series", d.series),
        .catchup = readBool(json, "catchup", d.catchup),
        .radio = readBool(json, "radio", d.radio),
    });
}

nlohmann::ordered_json PortalFeatures::toJson() const {
    return {{"liveTV", _f.liveTV},
            {"vodMovies", _f.vodMovies},
            {"series", _f.series},
            {"catchup", _f.catchup},
            {"radio", _f.radio}};
}

// --- PortalConfig -----------------------------------------------------------------------------

PortalConfig PortalConfig::fromJson(const json& json) {
    requireObject(json, "portal");
    const Fields d;
    return PortalConfig({
        .name = readString(json, "name", d.name),
        .address = readString(json, "address", d.address),
        .enabled = readBool(json, "enabled", d.enabled),
        .features = readRecord(json, "features", PortalFeatures::defaults()),
    });
}

nlohmann::ordered_json PortalConfig::toJson() const {
    return {{"name", _f.name},
            {"address", _f.address},
            {"enabled", _f.enabled},
            {"features", _f.features.toJson()}};
}

// --- AppThemeConfig ---------------------------------------------------------------------------

const AppThemeConfig& AppThemeConfig::defaults() {
    static const AppThemeConfig value;
    return value;
}

std::optional<Argb> AppThemeConfig::_parseColor(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    std::string digits = text;
    if (const auto hash = digits.find('#'); hash != std::string::npos)
        digits.erase(hash, 1);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    // Hexadecimal digits only: a sign or spaces would turn into a nonsense colour.
    for (const char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return digits.size() == 6 ? (0xFF000000u | value) : value;
}

AppThemeConfig AppThemeConfig::fromJson(const json& json) {
    requireObject(json, "theme");
    const Fields d;
    return AppThemeConfig({
        .primaryColor = readString(json, "primaryColor", d.primaryColor),
        .accentColor = readString(json, "accentColor", d.accentColor),
        .backgroundColor = readString(json, "backgroundColor", d.backgroundColor),
        .backgroundImageUrl = readString(json, "backgroundImageUrl", d.backgroundImageUrl),
        .containerOpacity = readNumber(json, "containerOpacity", d.containerOpacity),
        .themeMode = readString(json, "themeMode", d.themeMode),
    });
}

nlohmann::ordered_json AppThemeConfig::toJson() const {
    return {{"primaryColor", _f.primaryColor},         {"accentColor", _f.accentColor},
            {"backgroundColor", _f.backgroundColor},   {"backgroundImageUrl", _f.backgroundImageUrl},
            {"containerOpacity", _f.containerOpacity}, {"themeMode", _f.themeMode}};
}

// --- PlatformVersionConfig / AppVersionsConfig ------------------------------------------------

const PlatformVersionConfig& PlatformVersionConfig::defaults() {
    static const PlatformVersionConfig value;
    return value;
}

PlatformVersionConfig PlatformVersionConfig::fromJson(const json& json) {
    requireObject(json, "platform version");
    const Fields d;
    return PlatformVersionConfig({
        .latestVersion = readString(json, "latestVersion", d.latestVersion),
        .forceUpdate = readBool(json, "forceUpdate", d.forceUpdate),
        .updateMessage = readString(json, "updateMessage", d.updateMessage),
    });
}

nlohmann::ordered_json PlatformVersionConfig::toJson() const {
    return {{"latestVersion", _f.latestVersion},
            {"forceUpdate", _f.forceUpdate},
            {"updateMessage", _f.updateMessage}};
}

const AppVersionsConfig& AppVersionsConfig::defaults() {
    static const AppVersionsConfig value;
    return value;
}

AppVersionsConfig AppVersionsConfig::fromJson(const json& json) {
    requireObject(json, "appVersions");
    const auto& d = PlatformVersionConfig::defaults();
    return AppVersionsConfig({
        .android = readRecord(json, "android", d),
        .web = readRecord(json, "web", d),
        .windows = readRecord(json, "windows", d),
    });
}

nlohmann::ordered_json AppVersionsConfig::toJson() const {
    return {{"android", _f.android.toJson()}, {"web", _f.web.toJson()}, {"windows", _f.windows.toJson()}};
}

// --- AppRemoteConfig --------------------------------------------------------------------------

const AppRemoteConfig& AppRemoteConfig::defaults() {
    static const AppRemoteConfig value;
    return value;
}

std::vector<PortalConfig> AppRemoteConfig::activePortals() const {
    std::vector<PortalConfig> active;
    for (const auto& portal : _f.portals)
        if (portal.enabled() && !portal.address().empty())
            active.push_back(portal);
    return active;
}

std::string AppRemoteConfig::liveStreamExtension() const {
    return _f.defaultStreamType == "hls" ? "m3u8" : "ts";
}

AppRemoteConfig AppRemoteConfig::fromJson(const json& json) {
    requireObject(json, "configuration");
    std::vector<PortalConfig> portals;
    if (const auto* list = present(json, "portals")) {
        if (!list->is_array())
            wrongType("portals", "an array", *list);
        portals.reserve(list->size());
        for (const auto& element : *list) {
            requireObject(element, "portals element");
            portals.push_back(PortalConfig::fromJson(element));
        }
    }
    const Fields d;
    return AppRemoteConfig({
        .portals = std::move(portals),
        .defaultStreamType = readString(json, "defaultStreamType", d.defaultStreamType),
        .showExpiration = readBool(json, "showExpiration", d.showExpiration),
        .showSettingsButton = readBool(json, "showSettingsButton", d.showSettingsButton),
        .apkDownloadUrl = readString(json, "apkDownloadUrl", d.apkDownloadUrl),
        .webAppUrl = readString(json, "webAppUrl", d.webAppUrl),
        .windowsDownloadUrl = readString(json, "windowsDownloadUrl", d.windowsDownloadUrl),
        .theme = readRecord(json, "theme", AppThemeConfig::defaults()),
        .appVersions = readRecord(json, "appVersions", AppVersionsConfig::defaults()),
    });
}

nlohmann::ordered_json AppRemoteConfig::toJson() const {
    auto portals = nlohmann::ordered_json::array();
    for (const auto& portal : _f.portals)
        portals.push_back(portal.toJson());
    nlohmann::ordered_json out;
    out["portals"] = std::move(portals);
    out["defaultStreamType"] = _f.defaultStreamType;
    out["showExpiration"] = _f.showExpiration;
    out["showSettingsButton"] = _f.showSettingsButton;
    out["apkDownloadUrl"] = _f.apkDownloadUrl;
    out["webAppUrl"] = _f.webAppUrl;
    out["windowsDownloadUrl"] = _f.windowsDownloadUrl;
    out["theme"] = _f.theme.toJson();
    out["appVersions"] = _f.appVersions.toJson();
    return out;
}
