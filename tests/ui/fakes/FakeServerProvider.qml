pragma Singleton
import QtQuick

// Stand-in for the connection holder with the same QML surface; records the calls it gets.
QtObject {
    signal changed

    property var server: null
    property var api: null
    property var userInfo: null
    readonly property bool hasServer: server !== null
    readonly property bool hasApi: api !== null
    readonly property bool isConnected: hasServer && hasApi
    property bool isLoading: false
    property string error: ""
    property string untrustedCertificate: ""
    property int trustCalls: 0

    property var connectCalls: []
    property int disconnectCount: 0
    property var log: []

    function connect(address, username, password, portalName) {
        connectCalls = connectCalls.concat([{
                    "address": address,
                    "username": username,
                    "password": password,
                    "portalName": portalName
                }]);
    }
    function trustCertificate() {
        trustCalls++;
    }
    function disconnect() {
        disconnectCount++;
        log = log.concat(["disconnect"]);
        server = null;
        api = null;
        userInfo = null;
        error = "";
        changed();
    }

    // Test helpers.
    function connectAs(name) {
        server = {
            "name": name
        };
        api = {
            "ready": true
        };
        userInfo = {
            "username": "demo",
            "status": "Active",
            "expiryDisplay": "Unlimited",
            "activeCons": "0",
            "maxConnections": "1"
        };
        isLoading = false;
        error = "";
        changed();
    }
    function reset() {
        server = null;
        api = null;
        userInfo = null;
        isLoading = false;
        error = "";
        untrustedCertificate = "";
        trustCalls = 0;
        connectCalls = [];
        disconnectCount = 0;
        log = [];
        changed();
    }
}
