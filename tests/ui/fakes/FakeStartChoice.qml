pragma Singleton
import QtQuick

// Stand-in for the "Start with" choice: the value the page sets is kept here.
QtObject {
    signal changed

    property bool lastSource: false

    function reset() {
        lastSource = false;
    }
}
