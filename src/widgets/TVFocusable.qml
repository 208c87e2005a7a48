import QtQuick
import Orv

// Wraps a tile, row or card. Everywhere a tap or click emits `select`. On the television class
// only, it is also a focus target (never taking the focus by itself): `focused` follows the
// focus so the content can draw its focus look, and Select, Enter and Return emit `select` on
// key-down (not on repeats); other keys go on to the focus traversal.
FocusScope {
    id: root

    default property alias content: holder.data
    readonly property var responsive: Responsive.of(Window.width)
    readonly property bool tvMode: responsive.isTV
    readonly property bool focused: tvMode && activeFocus
    signal select

    activeFocusOnTab: tvMode
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    onTvModeChanged: if (!tvMode && activeFocus)
        focus = false

    Keys.enabled: tvMode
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

    // Below the content, so buttons inside it keep their own clicks.
    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: root.select()
    }
}
