pragma Singleton
import QtQuick
import Orv

// Stand-in for the holder registry: records the disconnect and closes the stand-in connection, so
// that the root switch goes back to the login screen.
QtObject {
    property int disconnectCount: 0

    function disconnect() {
        disconnectCount++
        ServerProvider.disconnect()
    }
}
