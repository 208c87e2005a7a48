pragma Singleton
import QtQuick

QtObject {
    signal changed
    property int clearCount: 0
    function clear() {
        clearCount++;
        changed();
    }
}
