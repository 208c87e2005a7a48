pragma Singleton
import QtQuick

// Stand-in for the full-guide holder with the same QML surface; an update asked for runs until the
// test ends it with finishSync().
QtObject {
    signal changed

    property bool syncing: false
    property double receivedBytes: 0
    property int percent: -1
    property string lastError: ""
    property double storedAt: 0
    property double programmeCount: 0
    property int revision: 0
    readonly property string status: syncing ? "Updating guide… " + percent + " %" : (lastError ? "Guide: " + lastError : "")
    property int syncCalls: 0

    function syncNow(api) {
        syncCalls++;
        syncing = true;
    }
    function finishSync() {
        syncing = false;
        revision++;
    }
    function reset() {
        syncing = false;
        receivedBytes = 0;
        percent = -1;
        lastError = "";
        storedAt = 0;
        programmeCount = 0;
        syncCalls = 0;
    }
}
