import QtQuick
import Orv.Core

// Wraps a tile, row or card. Everywhere a tap or click emits `select`, and at every width it is a
// focus target (never taking the focus by itself): `focused` follows the focus so the content can
// draw its focus look, and Select, Enter and Return emit `select` on key-down (not on repeats;
// on release when a long press means something else, see `holdEnabled`); other keys go on to
// the focus traversal. A focused item grows a little so the eye finds it from
// across the room.
FocusScope {
    id: root

    default property alias content: holder.data
    readonly property bool focused: activeFocus
    // The wrapped content's own corner radius, for the ring.
    property real ringRadius: 12
    // How far outside the item the ring is drawn; rows of a clipped list draw it inside.
    property real ringOutset: 4
    // Content that draws its own ring (or none) turns this off.
    property bool showRing: true
    property real focusScale: 1.04
    signal select

    activeFocusOnTab: true
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: focused && FocusStyle.keysInUse ? focusScale : 1
    z: focused ? 1 : 0
    Behavior on scale  {
        NumberAnimation {
            duration: 90
        }
    }

    // With `holdEnabled`, Select fires on release, and holding it `holdDelay` ms emits `held`
    // instead (the remote's long press); so do the info, menu and guide keys and `i`.
    property bool holdEnabled: false
    property int holdDelay: 600
    signal held

    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: root.select()

    // With `favouriteEnabled`, `f` and the remote's favourites key emit `favouriteKey`: the heart
    // of a row or card by keys.
    property bool favouriteEnabled: false
    signal favouriteKey

    Keys.onPressed: function (event) {
        if (favouriteEnabled && (event.key === Qt.Key_F || event.key === Qt.Key_Favorites)) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                root.favouriteKey();
            return;
        }
        if (holdEnabled && [Qt.Key_Menu, Qt.Key_I, Qt.Key_Info, Qt.Key_Guide].indexOf(event.key) >= 0) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                root.held();
            return;
        }
        if (!FocusStyle.isActivateKey(event.key))
            return;
        event.accepted = true;
        if (event.isAutoRepeat)
            return;
        if (holdEnabled)
            holdTimer.restart();
        else
            root.select();
    }
    Keys.onReleased: function (event) {
        if (!holdEnabled || !FocusStyle.isActivateKey(event.key) || event.isAutoRepeat)
            return;
        event.accepted = true;
        if (holdTimer.running) {
            holdTimer.stop();
            root.select();
        }
    }
    onActiveFocusChanged: if (!activeFocus)
        holdTimer.stop()
    Timer {
        id: holdTimer
        interval: root.holdDelay
        onTriggered: root.held()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    FocusRing {
        shown: root.focused && root.showRing
        radius: root.ringRadius
        outset: root.ringOutset
    }

    // Below the content, so buttons inside it keep their own clicks.
    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: root.select()
    }
}
