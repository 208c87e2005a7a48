import QtQuick
import Orv.Core

// The floating bottom bar: 64 high, radius 20, blurred (sigma 15), one equal cell per item.
// Emits `tap(index)`; the owner changes `currentIndex`. Every cell is a focus target at every
// width: Left and Right move between cells, Select, Enter and Return activate one (not on key
// repeats), Up emits `leaveUp` for the owner to move the focus into its content, and
// `focusCurrent()` brings the focus to the selected cell. The cell of `currentIndex` takes the
// focus when the bar's scope gets it.
FocusScope {
    id: root

    property int currentIndex: 0
    property var items: []
    signal tap(int index)
    // Up on a cell: the owner moves the focus into its content.
    signal leaveUp

    Accessible.role: Accessible.PageTabList
    Accessible.name: "Navigation"

    function focusCurrent() {
        const cell = repeater.itemAt(currentIndex);
        if (cell)
            cell.forceActiveFocus(Qt.TabFocusReason);
        else
            forceActiveFocus(Qt.TabFocusReason);
    }

    // When the bar is shown and nothing has the focus (only the window itself, or a scope that
    // holds the bar), the selected cell takes it, as the side rail's selected item does.
    function _takeFocusIfFree() {
        if (!visible || !Window.window)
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
        focusCurrent();
    }
    onVisibleChanged: if (visible)
        Later.call(function () {
                root._takeFocusIfFree();
            })

    readonly property var responsive: Responsive.of(Window.width)

    implicitHeight: 64 + 12
    height: implicitHeight

    GlassSurface {
        id: surface
        owner: root
        layer: "content"
    }
    Component.onCompleted: {
        Later.call(surface.resolve);
        Later.call(function () {
                root._takeFocusIfFree();
            });
    }
    onParentChanged: Later.call(surface.resolve)

    Item {
        id: panel
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 12

        BackdropBlur {
            anchors.fill: parent
            source: surface.source
            sigma: 15
            radius: 20
        }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: "#25FFFFFF"
            border.color: "#20FFFFFF"
            border.width: 0.5
        }

        Row {
            anchors.fill: parent
            Repeater {
                id: repeater
                model: root.items
                delegate: Item {
                    id: cell
                    required property int index
                    required property var modelData
                    readonly property bool selected: index === root.currentIndex
                    readonly property color tint: selected || activeFocus ? "#3B82F6" : "#8AFFFFFF"
                    objectName: "bottomNavCell" + index
                    width: panel.width / Math.max(1, root.items.length)
                    height: panel.height
                    focus: selected
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.label
                    Accessible.selectable: true
                    Accessible.selected: selected
                    Accessible.onPressAction: root.tap(index)

                    Keys.onPressed: function (event) {
                        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                            const next = repeater.itemAt(cell.index + (event.key === Qt.Key_Left ? -1 : 1));
                            if (next)
                                next.forceActiveFocus(Qt.TabFocusReason);
                            event.accepted = true;
                        } else if (event.key === Qt.Key_Up) {
                            event.accepted = true;
                            root.leaveUp();
                        } else if (FocusStyle.isActivateKey(event.key)) {
                            event.accepted = true;
                            if (!event.isAutoRepeat)
                                root.tap(cell.index);
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 4
                        radius: 16
                        color: "white"
                        opacity: tapArea.pressed ? 0.10 : 0
                    }
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        MaterialIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: cell.modelData.icon
                            size: root.responsive.navIconSize
                            color: cell.tint
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: cell.modelData.label
                            textFormat: Text.PlainText
                            color: cell.tint
                            font.pixelSize: root.responsive.navLabelSize
                            font.weight: cell.selected ? Font.DemiBold : Font.Normal
                        }
                    }
                    MouseArea {
                        id: tapArea
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.tap(cell.index)
                    }
                    FocusRing {
                        anchors.margins: 4
                        shown: cell.activeFocus
                        radius: 16
                        outset: 0
                    }
                }
            }
        }
    }
}
