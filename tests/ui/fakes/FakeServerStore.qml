pragma Singleton
import QtQuick

// Stand-in for the saved-server store: answers at once from `servers`.
QtObject {
    property var servers: []
    property var reconnectCalls: []
    property var removeCalls: []

    function getSavedServers(done) { done(servers.slice()) }
    function removeServer(id, done) {
        removeCalls = removeCalls.concat([id])
        servers = servers.filter(function (s) { return s.id !== id })
        done()
    }
    function reconnect(id) { reconnectCalls = reconnectCalls.concat([id]) }

    function reset() {
        servers = []
        reconnectCalls = []
        removeCalls = []
    }
}
