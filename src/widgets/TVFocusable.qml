import QtQuick
import Orv

// Wraps a tile, row or card. Everywhere a tap or click emits `select`, and at every width it is a
// focus target (never taking the focus by itself): `focused` follows the focus so the content can
// draw its focus look, and Select, Enter and Return emit `select` on key-down (not on repeats);
// other keys go on to the focus traversal. A focused item grows a little so the eye finds it from
// across the room.
FocusScope {
    id: root

    default property alias content: holder.data
    readonly property bool focused: activeFocus
    // The wrapped content's own corner radius, for the ring.
    property real ringRadius: 12
    // Content that draws its own ring (or none) turns this off.
    property bool showRing: true
    property real focusScale: 1.04
    signal select

    activeFocusOnTab: true
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: focused ? focusScale : 1
    z: focused ? 1 : 0
    Behavior on scale  {
        NumberAnimation {
            duration: 90
        }
    }

    Keys.onPressed: function (event) {
        if (event.isAutoRepeat)
            return;
        if (event.key === Qt.Key_Select || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            root.select();
            event.accepted = true;
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    FocusRing {
        shown: root.focused && root.showRing
        radius: root.ringRadius
    }

    // Below the content, so buttons inside it keep their own clicks.
    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: root.select()
    }
}
