pragma Singleton
import QtQuick

// Stand-in for the configuration holder with the same QML surface.
QtObject {
    signal changed

    property bool isLoading: false
    property string error: ""
    property bool hasError: error.length > 0
    property var activePortals: []
    property var theme: ({
            "primary": "#FF1E40AF",
            "accent": "#FF3B82F6",
            "background": "#FF0A0E14",
            "backgroundImageUrl": "",
            "hasBackgroundImage": false
        })
    property var updateInfo: ({
            "hasUpdate": false,
            "forceUpdate": false,
            "currentVersion": "1.0.0",
            "latestVersion": "1.0.0",
            "updateMessage": "",
            "downloadUrl": ""
        })
    property var config: ({})
    property string liveStreamExtension: "ts"
    property int loadCount: 0

    function loadConfig() {
        loadCount++;
    }

    // Test helpers.
    function portal(name, address, features) {
        return {
            "name": name,
            "address": address,
            "features": features || {
                "liveTV": true,
                "vodMovies": true,
                "series": true,
                "catchup": false,
                "radio": false
            }
        };
    }
    function reset() {
        isLoading = false;
        error = "";
        activePortals = [portal("Demo", "http://127.0.0.1:1")];
        theme = {
            "primary": "#FF1E40AF",
            "accent": "#FF3B82F6",
            "background": "#FF0A0E14",
            "backgroundImageUrl": "",
            "hasBackgroundImage": false
        };
        updateInfo = {
            "hasUpdate": false,
            "forceUpdate": false,
            "currentVersion": "1.0.0",
            "latestVersion": "1.0.0",
            "updateMessage": "",
            "downloadUrl": ""
        };
        loadCount = 0;
        changed();
    }
}
