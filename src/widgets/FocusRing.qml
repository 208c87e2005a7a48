import QtQuick
import Orv.Core

// The one focus look of every focusable item: a bright blue ring 3 wide with a dark outer edge,
// so it stands out on bright posters and on dark glass alike, and a soft glow around it. Put one
// inside the item (it fills its parent, a little outside) and bind `shown` to the item's focus;
// it is drawn while keys are in use (see FocusStyle).
Item {
    id: ring

    property bool shown: false
    property real radius: 12
    // How far outside the parent the ring is drawn.
    property real outset: 4

    anchors.fill: parent
    anchors.margins: -outset
    visible: shown && FocusStyle.keysInUse
    z: 10

    Rectangle {
        // The glow: a wide, faint blue band outside the ring.
        anchors.fill: parent
        anchors.margins: -4
        radius: ring.radius + ring.outset + 4
        color: "transparent"
        border.width: 6
        border.color: "#403B82F6"
    }
    Rectangle {
        anchors.fill: parent
        radius: ring.radius + ring.outset
        color: "transparent"
        border.width: 5
        border.color: "#E6000000"
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: ring.radius + ring.outset - 1
        color: "transparent"
        border.width: 3
        border.color: "#60A5FA"
    }
}
