import QtQuick
import Orv.Core

// The side rail of wide windows: 200 wide, full height, blurred (sigma 15), a right edge line,
// the application title, then one SideNavItem per item. Up and Down move the focus between
// items; Right emits `leaveRight` for the owner to move the focus into its content, and
// `focusCurrent()` brings the focus back to the selected item. Emits `tap(index)`; the owner
// changes `currentIndex`.
FocusScope {
    id: root

    property int currentIndex: 0
    property var items: []
    signal tap(int index)
    // Right on an item hands the focus to the content beside the rail.
    signal leaveRight

    width: 200

    Accessible.role: Accessible.PageTabList
    Accessible.name: "Navigation"

    // Gives the focus to the item of the selected tab (coming back from the content).
    function focusCurrent() {
        const item = repeater.itemAt(currentIndex);
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason);
        else
            forceActiveFocus(Qt.TabFocusReason);
    }

    GlassSurface {
        id: surface
        owner: root
        layer: "backdrop"
    }
    Component.onCompleted: Later.call(surface.resolve)
    onParentChanged: Later.call(surface.resolve)

    BackdropBlur {
        anchors.fill: parent
        source: surface.source
        sigma: 15
    }
    Rectangle {
        anchors.fill: parent
        color: "#25FFFFFF"
    }
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 0.5
        color: "#20FFFFFF"
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top

        Item {
            width: 1
            height: 16
        }
        Item {
            width: parent.width
            height: header.implicitHeight + 24
            Row {
                id: header
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "play_circle"
                    size: 28
                    color: "#3B82F6"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Orv Player"
                    color: "white"
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
            }
        }
        Item {
            width: 1
            height: 8
        }
        Rectangle {
            width: parent.width
            height: 1
            color: "#20FFFFFF"
        }
        Item {
            width: 1
            height: 8
        }

        Repeater {
            id: repeater
            model: root.items
            delegate: SideNavItem {
                required property int index
                required property var modelData
                objectName: "sideNavItem" + index
                width: column.width
                item: modelData
                isSelected: index === root.currentIndex
                autofocus: index === root.currentIndex
                onTap: root.tap(index)
                Keys.onUpPressed: function (event) {
                    const previous = repeater.itemAt(index - 1);
                    if (previous)
                        previous.forceActiveFocus(Qt.TabFocusReason);
                    event.accepted = true;
                }
                Keys.onDownPressed: function (event) {
                    const next = repeater.itemAt(index + 1);
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason);
                    event.accepted = true;
                }
                Keys.onRightPressed: function (event) {
                    root.leaveRight();
                    event.accepted = true;
                }
            }
        }
    }
}
