pragma Singleton
import QtQuick

// Stand-in for the saved-server list: rows set with setServers([{serverId, name, locked}]); a
// removal takes effect at once, as after the store is written.
ListModel {
    property var reconnectCalls: []
    property var removeCalls: []
    property var unlockCalls: []

    function setServers(list) {
        clear();
        for (let i = 0; i < list.length; ++i)
            append({
                    "serverId": list[i].serverId,
                    "name": list[i].name,
                    "locked": !!list[i].locked
                });
    }
    function removeServer(id) {
        removeCalls = removeCalls.concat([id]);
        for (let i = 0; i < count; ++i) {
            if (get(i).serverId === id) {
                remove(i);
                return;
            }
        }
    }
    function reconnect(id) {
        reconnectCalls = reconnectCalls.concat([id]);
    }
    function unlock(id, password) {
        unlockCalls = unlockCalls.concat([[id, password]]);
    }
    function reload() {
    }

    function reset() {
        clear();
        reconnectCalls = [];
        removeCalls = [];
        unlockCalls = [];
    }
}
