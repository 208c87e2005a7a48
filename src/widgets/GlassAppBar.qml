import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// The blurred top bar: 56 high, a back arrow when `showBack` is on (otherwise a 16 gap), then the
// title on one line. The arrow asks for `backRequested`; the page decides where back leads.
Item {
    id: root

    property string title
    property bool showBack: true

    signal backRequested
    // Space kept clear at the top for system bars; none on the desktop.
    property real topInset: 0
    // A bar laid over the page's own scrolling body cannot blur that body (only the frame's
    // background): it is drawn opaque instead, so that text scrolled beneath does not show through.
    property bool opaque: false

    readonly property var responsive: Responsive.of(Window.width)

    implicitHeight: 56 + topInset
    height: implicitHeight

    GlassSurface {
        id: surface
        owner: root
        layer: "content"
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
        visible: root.opaque
        color: AppTheme.dark.pageBackground
    }
    Rectangle {
        anchors.fill: parent
        color: "#20FFFFFF"
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: "#15FFFFFF"
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 56

        Item {
            id: leading
            readonly property bool canGoBack: root.showBack
            width: canGoBack ? 56 : 16
            height: 56

            ToolButton {
                id: backButton
                anchors.centerIn: parent
                visible: leading.canGoBack
                contentItem: MaterialIcon {
                    name: "arrow_back"
                    size: 24
                    color: "white"
                }
                background: Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: backButton.pressed ? "#33FFFFFF" : (backButton.hovered ? "#1AFFFFFF" : "transparent")
                }
                onClicked: root.backRequested()
                Accessible.name: "Back"
            }
        }

        Text {
            width: row.width - leading.width - 16
            height: 56
            verticalAlignment: Text.AlignVCenter
            text: root.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: root.responsive.appBarTitleSize
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
