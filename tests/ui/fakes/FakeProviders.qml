pragma Singleton
import QtQuick

// Stand-in for the holder registry: records the disconnect. (The sequence behind it is tested in
// C++; the test closes the stand-in connection itself.)
QtObject {
    property int disconnectCount: 0

    function disconnect() {
        disconnectCount++;
    }
}
