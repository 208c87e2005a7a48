pragma Singleton
import QtQuick
import Orv

// Reads the state holders in the shapes the screens draw from, in one place. The revision
// counters go up on every notification of their holder; a binding that reads one is evaluated
// again whenever that holder notifies.
QtObject {
    id: bridge

    property int configRevision: 0
    property int serverRevision: 0

    readonly property Connections _configWatch: Connections {
        target: ConfigProvider
        function onChanged() { bridge.configRevision++ }
    }
    readonly property Connections _serverWatch: Connections {
        target: ServerProvider
        function onChanged() { bridge.serverRevision++ }
    }

    readonly property string builtInVersion: "1.0.0"

    function _call(owner, name) {
        const member = owner[name]
        return typeof member === "function" ? member.call(owner) : member
    }

    // --- configuration ---------------------------------------------------------------------
    function configLoading() { return !!ConfigProvider.isLoading }
    function configError() {
        const e = ConfigProvider.error
        return e === undefined || e === null ? "" : String(e)
    }
    function activePortals() {
        const list = _call(ConfigProvider, "activePortals") || []
        const out = []
        for (let i = 0; i < list.length; ++i)
            out.push(list[i])
        return out
    }
    function config() { return ConfigProvider.config || ({}) }

    // `#RRGGBB` or `#AARRGGBB`, the first "#" anywhere removed; anything else gives `fallback`.
    function parseColor(text, fallback) {
        let t = String(text === undefined || text === null ? "" : text)
        if (t.length === 0)
            return fallback
        const hash = t.indexOf("#")
        if (hash >= 0)
            t = t.slice(0, hash) + t.slice(hash + 1)
        if ((t.length !== 6 && t.length !== 8) || !/^[0-9a-fA-F]+$/.test(t))
            return fallback
        return Qt.color("#" + (t.length === 6 ? "FF" + t : t))
    }
    function withAlpha(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha / 255) }

    function themeColors() {
        const t = config().theme || ({})
        const url = t.backgroundImageUrl ? String(t.backgroundImageUrl) : ""
        return {
            background: parseColor(t.backgroundColor, Qt.color("#FF0A0E14")),
            primary: parseColor(t.primaryColor, Qt.color("#FF1E40AF")),
            accent: parseColor(t.accentColor, Qt.color("#FF3B82F6")),
            backgroundImageUrl: url,
            hasBackgroundImage: url.length > 0
        }
    }

    // Tabs of the home screen from the first active portal's features; all on without one.
    function homeTabs() {
        const portals = activePortals()
        const f = portals.length > 0 && portals[0].features ? portals[0].features : null
        const on = function (key) { return f === null || f[key] === undefined || !!f[key] }
        const tabs = []
        if (on("liveTV"))
            tabs.push({ key: "live", screen: "LiveCategoriesScreen.qml", icon: "live_tv", label: "Live TV" })
        if (on("vodMovies"))
            tabs.push({ key: "vod", screen: "VodCategoriesScreen.qml", icon: "movie", label: "VOD" })
        if (on("series"))
            tabs.push({ key: "series", screen: "SeriesCategoriesScreen.qml", icon: "video_library", label: "Series" })
        tabs.push({ key: "search", screen: "SearchScreen.qml", icon: "search", label: "Search" })
        tabs.push({ key: "settings", screen: "SettingsScreen.qml", icon: "settings", label: "Settings" })
        return tabs
    }

    function _versionNumbers(text) {
        const parts = String(text).split(".").map(function (p) {
            const n = /^[+-]?\d+$/.test(p.trim()) ? parseInt(p, 10) : 0
            return isNaN(n) ? 0 : n
        })
        while (parts.length < 3)
            parts.push(0)
        return parts
    }
    function isNewerVersion(latest) {
        if (!latest)
            return false
        const a = _versionNumbers(latest), b = _versionNumbers(builtInVersion)
        for (let i = 0; i < 3; ++i) {
            if (a[i] !== b[i])
                return a[i] > b[i]
        }
        return false
    }
    function checkForUpdate() {
        const c = config()
        const w = (c.appVersions && c.appVersions.windows) || ({})
        const latest = w.latestVersion === undefined ? "1.0.0" : String(w.latestVersion)
        return {
            hasUpdate: isNewerVersion(latest),
            forceUpdate: !!w.forceUpdate,
            latestVersion: latest,
            updateMessage: w.updateMessage ? String(w.updateMessage) : "",
            downloadUrl: c.windowsDownloadUrl ? String(c.windowsDownloadUrl) : ""
        }
    }

    // --- connection ------------------------------------------------------------------------
    function isConnected() { return !!ServerProvider.server && !!ServerProvider.api }
    function connecting() { return !!ServerProvider.isLoading }
    function connectionError() {
        const e = ServerProvider.error
        return e === undefined || e === null ? "" : String(e)
    }
    function userInfo() {
        const u = ServerProvider.userInfo
        const text = function (v) { return v === undefined || v === null ? "" : String(v) }
        return {
            username: u ? text(u.username) : "",
            status: u ? text(u.status) : "",
            expiryDisplay: u ? text(u.expiryDisplay) : "",
            activeCons: u ? text(u.activeCons) : "",
            maxConnections: u ? text(u.maxConnections) : ""
        }
    }
    function connect(address, username, password, portalName) {
        ServerProvider.connect(address, username, password, portalName)
    }
    function disconnect() {
        ServerProvider.disconnect()
        LiveProvider.clear()
        VodProvider.clear()
        SeriesProvider.clear()
        EpgProvider.clear()
    }
}
