import QtQuick
import Orv.Core

// One entry of the side rail. Highlighted when selected or focused; the focused entry shows the
// shared focus ring. Select, Enter and Return activate it on key-down (never on repeats); every
// other key is left to the focus traversal. A screen reader hears it as a tab named by its label.
FocusScope {
    id: root

    property var item: null
    property bool isSelected: false
    property bool autofocus: false
    readonly property bool focused: activeFocus
    readonly property bool highlighted: isSelected || focused
    signal tap

    activeFocusOnTab: true
    focus: autofocus
    implicitHeight: content.implicitHeight + 24 + 4
    implicitWidth: 200

    Accessible.role: Accessible.PageTab
    Accessible.name: item ? item.label : ""
    Accessible.selectable: true
    Accessible.selected: isSelected
    Accessible.onPressAction: root.tap()

    // With `autofocus`, the item takes the focus when it is first shown, if nothing else has it
    // (only the window itself, or a scope that holds this item).
    function _takeFocusIfFree() {
        if (!autofocus || !visible || !Window.window)
            return;
        let current = Window.activeFocusItem;
        if (current && current !== Window.window.contentItem) {
            for (let up = parent; up; up = up.parent)
                if (up === current) {
                    current = null;
                    break;
                }
            if (current)
                return;
        }
        forceActiveFocus(Qt.OtherFocusReason);
    }
    Component.onCompleted: Later.call(function () {
            root._takeFocusIfFree();
        })
    onVisibleChanged: if (visible)
        Later.call(function () {
                root._takeFocusIfFree();
            })

    Keys.onPressed: function (event) {
        if (event.isAutoRepeat)
            return;
        if (FocusStyle.isActivateKey(event.key)) {
            root.tap();
            event.accepted = true;
        }
    }

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 12
        color: root.highlighted ? "#201E40AF" : "transparent"
        border.width: root.isSelected ? 0.5 : 0
        border.color: "#401E40AF"

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "white"
            opacity: tapArea.pressed ? 0.08 : 0
        }

        Row {
            id: content
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            readonly property color tint: root.highlighted ? "#3B82F6" : "#8AFFFFFF"

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.item ? root.item.icon : ""
                size: 24
                color: content.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.item ? root.item.label : ""
                textFormat: Text.PlainText
                color: content.tint
                font.pixelSize: 14
                font.weight: root.highlighted ? Font.DemiBold : Font.Normal
            }
        }

        MouseArea {
            id: tapArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tap()
        }

        FocusRing {
            shown: root.focused
            outset: 2
        }
    }
}
