import QtQuick
import QtQuick.Controls.Basic
import Orv

ApplicationWindow {
    id: window
    width: previewWidth
    height: previewHeight
    visible: true
    title: "Orv Player"
    color: AppTheme.dark.pageBackground
    font.family: "DejaVu Sans"

    function portals(n) {
        const names = ["Orv Demo", "Backup Panel", ""];
        const list = [];
        for (let i = 0; i < n; ++i)
            list.push(ConfigProvider.portal(names[i], "http://127.0.0.1:" + (8000 + i)));
        return list;
    }

    Component.onCompleted: {
        ConfigProvider.reset();
        ServerProvider.reset();
        SavedServers.reset();
        const s = previewScenario;
        if (s.startsWith("login")) {
            ConfigProvider.activePortals = portals(s.indexOf("-3") >= 0 ? 3 : 1);
            if (s.indexOf("error") >= 0)
                ConfigProvider.error = "Failed to fetch config (500)";
            if (s.indexOf("loading") >= 0)
                ConfigProvider.isLoading = true;
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "Orv Demo - demo"
                    }, {
                        "serverId": "b",
                        "name": "alice@panel.example",
                        "locked": s.indexOf("locked") >= 0
                    }]);
            if (s.indexOf("connerr") >= 0)
                ServerProvider.error = "Account is not active (status: Expired)";
        } else {
            ConfigProvider.activePortals = portals(1);
            SavedServers.setServers([{
                        "serverId": "a",
                        "name": "Orv Demo - demo"
                    }, {
                        "serverId": "b",
                        "name": "alice@panel.example",
                        "locked": s.indexOf("locked") >= 0
                    }]);
            if (s.startsWith("update"))
                ConfigProvider.updateInfo = {
                    "hasUpdate": true,
                    "forceUpdate": s.indexOf("forced") >= 0,
                    "latestVersion": "1.2.0",
                    "updateMessage": "",
                    "downloadUrl": ""
                };
            ServerProvider.connectAs("Orv Demo - demo");
        }
        ConfigProvider.changed();
        ServerProvider.changed();
        app.active = true;
        if (s.startsWith("settings"))
            Qt.callLater(function () {
                    const home = app.item.stack.currentItem.children[0].item;
                    home._select(home.tabs.length - 1);
                });
    }

    // Built once the stand-ins hold the scenario's state, as at a real start.
    Loader {
        id: app
        anchors.fill: parent
        active: false
        focus: true
        sourceComponent: PlayerApp {
            focus: true
        }
    }
}
