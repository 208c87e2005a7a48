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
    function withAlpha(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha / 255) }

    // The glass frame's colours ("#AARRGGBB" texts, already parsed with their fallbacks).
    function themeColors() {
        const t = ConfigProvider.theme || ({})
        const colour = function (text, fallback) { return Qt.color(text ? String(text) : fallback) }
        const url = t.backgroundImageUrl ? String(t.backgroundImageUrl) : ""
        return {
            background: colour(t.background, "#FF0A0E14"),
            primary: colour(t.primary, "#FF1E40AF"),
            accent: colour(t.accent, "#FF3B82F6"),
            backgroundImageUrl: url,
            hasBackgroundImage: !!t.hasBackgroundImage && url.length > 0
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

    // hasUpdate, forceUpdate, latestVersion, updateMessage, downloadUrl for the configuration in force.
    function checkForUpdate() {
        const u = ConfigProvider.updateInfo || ({})
        return {
            hasUpdate: !!u.hasUpdate,
            forceUpdate: !!u.forceUpdate,
            latestVersion: u.latestVersion ? String(u.latestVersion) : "",
            updateMessage: u.updateMessage ? String(u.updateMessage) : "",
            downloadUrl: u.downloadUrl ? String(u.downloadUrl) : ""
        }
    }

    // --- connection ------------------------------------------------------------------------
    // Connected means both a server record and a panel client.
    function isConnected() {
        if (ServerProvider.hasServer !== undefined)
            return !!ServerProvider.hasServer && !!ServerProvider.hasApi
        return !!ServerProvider.server && !!ServerProvider.api
    }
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
