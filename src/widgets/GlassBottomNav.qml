import QtQuick
import Orv

// The floating bottom bar: 64 high, radius 20, blurred (sigma 15), one equal cell per item.
// Emits `tap(index)`; the owner changes `currentIndex`.
Item {
    id: root

    property int currentIndex: 0
    property var items: []
    signal tap(int index)

    readonly property var responsive: Responsive.of(Window.width)

    implicitHeight: 64 + 12
    height: implicitHeight

    GlassSurface {
        id: surface
        owner: root
        layer: "content"
    }
    Component.onCompleted: Qt.callLater(surface.resolve)
    onParentChanged: Qt.callLater(surface.resolve)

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
                model: root.items
                delegate: Item {
                    id: cell
                    required property int index
                    required property var modelData
                    readonly property bool selected: index === root.currentIndex
                    readonly property color tint: selected ? "#3B82F6" : "#8AFFFFFF"
                    objectName: "bottomNavCell" + index
                    width: panel.width / Math.max(1, root.items.length)
                    height: panel.height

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
                }
            }
        }
    }
}
