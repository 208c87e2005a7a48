#pragma once

// The remote configuration: which portals to offer, their catalogue tabs, the live stream format,
// the theme of the glass frame, download addresses and the latest version per platform.
//
// Every record is an immutable value. It is built from a `Fields` aggregate whose members carry the
// defaults, so call sites name what they set: PortalConfig({.name = "Main", .enabled = true}).
// `fromJson`/`toJson` read and write the local cache form (camelCase keys, strict types).
// Each record's `eachField` names every field with its key, in the stored order: the one list that
// the cache form and the document service's form both follow.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class PortalFeatures {
public:
    struct Fields {
        bool liveTV = true;
        bool vodMovies = true;
        bool series = true;
        bool catchup = false;
        bool radio = false;
        bool operator==(const Fields&) const = default;
    };

    PortalFeatures() = default;
    explicit PortalFeatures(Fields fields) : _f(fields) {}
    static const PortalFeatures& defaults();

    bool liveTV() const { return _f.liveTV; }
    bool vodMovies() const { return _f.vodMovies; }
    bool series() const { return _f.series; }
    bool catchup() const { return _f.catchup; }
    bool radio() const { return _f.radio; }
    const Fields& fields() const { return _f; }

    // What errors call a record of this kind.
    static constexpr const char* recordName = "features";
    // Calls `visit(key, member)` for each field of `f` (a Fields, const or not).
    template <typename F, typename Visit> static void eachField(F& f, Visit&& visit) {
        visit("liveTV", f.liveTV);
        visit("vodMovies", f.vodMovies);
        visit("series", f.series);
        visit("catchup", f.catchup);
        visit("radio", f.radio);
    }
    // Throws OrvException when a present value has the wrong JSON type.
    static PortalFeatures fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const PortalFeatures&) const = default;

private:
    Fields _f;
};

class PortalConfig {
public:
    struct Fields {
        std::string name;
        std::string address;
        bool enabled = false;
        PortalFeatures features;
        bool operator==(const Fields&) const = default;
    };

    PortalConfig() = default;
    explicit PortalConfig(Fields fields) : _f(std::move(fields)) {}

    const std::string& name() const { return _f.name; }
    const std::string& address() const { return _f.address; }
    bool enabled() const { return _f.enabled; }
    const PortalFeatures& features() const { return _f.features; }
    const Fields& fields() const { return _f; }

    // What errors call a record of this kind.
    static constexpr const char* recordName = "portal";
    // Calls `visit(key, member)` for each field of `f` (a Fields, const or not).
    template <typename F, typename Visit> static void eachField(F& f, Visit&& visit) {
        visit("name", f.name);
        visit("address", f.address);
        visit("enabled", f.enabled);
        visit("features", f.features);
    }
    static PortalConfig fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const PortalConfig&) const = default;

private:
    Fields _f;
};

// Colours are 32-bit ARGB values.
using Argb = std::uint32_t;

class AppThemeConfig {
public:
    static constexpr Argb defaultPrimary = 0xFF1E40AF;
    static constexpr Argb defaultAccent = 0xFF3B82F6;
    static constexpr Argb defaultBackground = 0xFF0A0E14;

    struct Fields {
        std::string primaryColor = "#1E40AF";
        std::string accentColor = "#3B82F6";
        std::string backgroundColor = "#0A0E14";
        std::string backgroundImageUrl;
        double containerOpacity = 0.1;
        std::string themeMode = "dark";
        bool operator==(const Fields&) const = default;
    };

    AppThemeConfig() = default;
    explicit AppThemeConfig(Fields fields) : _f(std::move(fields)) {}
    static const AppThemeConfig& defaults();

    const std::string& primaryColor() const { return _f.primaryColor; }
    const std::string& accentColor() const { return _f.accentColor; }
    const std::string& backgroundColor() const { return _f.backgroundColor; }
    const std::string& backgroundImageUrl() const { return _f.backgroundImageUrl; }
    double containerOpacity() const { return _f.containerOpacity; }
    const std::string& themeMode() const { return _f.themeMode; }
    const Fields& fields() const { return _f; }

    // The parsed colours; a text that does not parse gives the built-in colour, whatever it said.
    Argb primary() const { return _parseColor(_f.primaryColor).value_or(defaultPrimary); }
    Argb accent() const { return _parseColor(_f.accentColor).value_or(defaultAccent); }
    Argb background() const { return _parseColor(_f.backgroundColor).value_or(defaultBackground); }
    bool hasBackgroundImage() const { return !_f.backgroundImageUrl.empty(); }

    // "RRGGBB" (opaque) or "AARRGGBB", with the first "#" anywhere in the text ignored.
    // Anything else gives none; never throws.
    static std::optional<Argb> _parseColor(const std::string& text);

    // What errors call a record of this kind.
    static constexpr const char* recordName = "theme";
    // Calls `visit(key, member)` for each field of `f` (a Fields, const or not).
    template <typename F, typename Visit> static void eachField(F& f, Visit&& visit) {
        visit("primaryColor", f.primaryColor);
        visit("accentColor", f.accentColor);
        visit("backgroundColor", f.backgroundColor);
        visit("backgroundImageUrl", f.backgroundImageUrl);
        visit("containerOpacity", f.containerOpacity);
        visit("themeMode", f.themeMode);
    }
    static AppThemeConfig fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const AppThemeConfig&) const = default;

private:
    Fields _f;
};

class PlatformVersionConfig {
public:
    struct Fields {
        std::string latestVersion = "1.0.0";
        bool forceUpdate = false;
        std::string updateMessage;
        bool operator==(const Fields&) const = default;
    };

    PlatformVersionConfig() = default;
    explicit PlatformVersionConfig(Fields fields) : _f(std::move(fields)) {}
    static const PlatformVersionConfig& defaults();

    const std::string& latestVersion() const { return _f.latestVersion; }
    bool forceUpdate() const { return _f.forceUpdate; }
    const std::string& updateMessage() const { return _f.updateMessage; }
    const Fields& fields() const { return _f; }

    // What errors call a record of this kind.
    static constexpr const char* recordName = "platform version";
    // Calls `visit(key, member)` for each field of `f` (a Fields, const or not).
    template <typename F, typename Visit> static void eachField(F& f, Visit&& visit) {
        visit("latestVersion", f.latestVersion);
        visit("forceUpdate", f.forceUpdate);
        visit("updateMessage", f.updateMessage);
    }
    static PlatformVersionConfig fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const PlatformVersionConfig&) const = default;

private:
    Fields _f;
};

class AppVersionsConfig {
public:
    struct Fields {
        PlatformVersionConfig android;
        PlatformVersionConfig web;
        PlatformVersionConfig windows;
        bool operator==(const Fields&) const = default;
    };

    AppVersionsConfig() = default;
    explicit AppVersionsConfig(Fields fields) : _f(std::move(fields)) {}
    static const AppVersionsConfig& defaults();

    const PlatformVersionConfig& android() const { return _f.android; }
    const PlatformVersionConfig& web() const { return _f.web; }
    const PlatformVersionConfig& windows() const { return _f.windows; }
    const Fields& fields() const { return _f; }

    // What errors call a record of this kind.
    static constexpr const char* recordName = "appVersions";
    // Calls `visit(key, member)` for each field of `f` (a Fields, const or not).
    template <typename F, typename Visit> static void eachField(F& f, Visit&& visit) {
        visit("android", f.android);
        visit("web", f.web);
        visit("windows", f.windows);
    }
    static AppVersionsConfig fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const AppVersionsConfig&) const = default;

private:
    Fields _f;
};

class AppRemoteConfig {
public:
    struct Fields {
        std::vector<PortalConfig> portals;
        std::string defaultStreamType = "ts";
        bool showExpiration = true;
        bool showSettingsButton = true;
        std::string apkDownloadUrl;
        std::string webAppUrl;
        std::string windowsDownloadUrl;
        AppThemeConfig theme;
        AppVersionsConfig appVersions;
        bool operator==(const Fields&) const = default;
    };

    AppRemoteConfig() = default;
    explicit AppRemoteConfig(Fields fields) : _f(std::move(fields)) {}
    static const AppRemoteConfig& defaults();

    const std::vector<PortalConfig>& portals() const { return _f.portals; }
    const std::string& defaultStreamType() const { return _f.defaultStreamType; }
    bool showExpiration() const { return _f.showExpiration; }
    bool showSettingsButton() const { return _f.showSettingsButton; }
    const std::string& apkDownloadUrl() const { return _f.apkDownloadUrl; }
    const std::string& webAppUrl() const { return _f.webAppUrl; }
    const std::string& windowsDownloadUrl() const { return _f.windowsDownloadUrl; }
    const AppThemeConfig& theme() const { return _f.theme; }
    const AppVersionsConfig& appVersions() const { return _f.appVersions; }
    const Fields& fields() const { return _f; }

    // The portals a user may pick: enabled and with an address, in document order.
    std::vector<PortalConfig> activePortals() const;
    // "m3u8" when the stream type is exactly "hls", otherwise "ts".
    std::string liveStreamExtension() const;

    // What errors call a record of this kind.
    static constexpr const char* recordName = "configuration";
    // Calls `visit(key, member)` for each field of `f` (a Fields, const or not).
    template <typename F, typename Visit> static void eachField(F& f, Visit&& visit) {
        visit("portals", f.portals);
        visit("defaultStreamType", f.defaultStreamType);
        visit("showExpiration", f.showExpiration);
        visit("showSettingsButton", f.showSettingsButton);
        visit("apkDownloadUrl", f.apkDownloadUrl);
        visit("webAppUrl", f.webAppUrl);
        visit("windowsDownloadUrl", f.windowsDownloadUrl);
        visit("theme", f.theme);
        visit("appVersions", f.appVersions);
    }
    static AppRemoteConfig fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const AppRemoteConfig&) const = default;

private:
    Fields _f;
};
