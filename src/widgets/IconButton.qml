import QtQuick
import Orv.Core

// A round icon button of the player's controls. Focused, Select presses it and Left/Right ask for
// the neighbouring button (`stepped`); Up and the back keys give the focus back (`released`).
Item {
    id: iconButton
    property string icon
    property int size: 24
    property color color: "white"
    // What the button does, for screen readers.
    property string label
    signal clicked
    // Left (-1) or Right (+1) while focused.
    signal stepped(int step)
    signal released
    // A key used it (Select, Left, Right): the controls stay a while longer.
    signal keyUsed
    implicitWidth: size + 24
    implicitHeight: size + 24
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: iconButton.clicked()
    Keys.onPressed: event => {
        if (FocusStyle.isActivateKey(event.key)) {
            if (!event.isAutoRepeat)
                iconButton.clicked();
            iconButton.keyUsed();
            event.accepted = true;
        } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            iconButton.stepped(event.key === Qt.Key_Left ? -1 : 1);
            iconButton.keyUsed();
            event.accepted = true;
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            iconButton.released();
            event.accepted = true;
        } else if (event.key === Qt.Key_Down) {
            event.accepted = true;
        }
    }
    Text {
        anchors.centerIn: parent
        text: iconButton.icon
        font.family: "Material Icons"
        font.pixelSize: iconButton.size
        color: iconButton.color
    }
    FocusRing {
        shown: iconButton.activeFocus
        radius: iconButton.width / 2
        outset: 0
    }
    MouseArea {
        anchors.fill: parent
        onClicked: iconButton.clicked()
    }
}
