import QtQuick
import QtQuick.Controls.Basic

// A frosted panel: what lies behind is blurred (sigma 12), then a translucent fill with a thin
// outline, all clipped to `borderRadius`. A single child sizes the panel.
Item {
    id: root

    default property alias child: pane.contentData
    property real borderRadius: 0
    property alias padding: pane.padding
    property alias leftPadding: pane.leftPadding
    property alias rightPadding: pane.rightPadding
    property alias topPadding: pane.topPadding
    property alias bottomPadding: pane.bottomPadding
    property real margin: 0
    property real leftMargin: margin
    property real rightMargin: margin
    property real topMargin: margin
    property real bottomMargin: margin

    implicitWidth: pane.implicitWidth + leftMargin + rightMargin
    implicitHeight: pane.implicitHeight + topMargin + bottomMargin

    GlassSurface {
        id: surface
        owner: root
        layer: "backdrop"
    }
    Component.onCompleted: Qt.callLater(surface.resolve)
    onParentChanged: Qt.callLater(surface.resolve)

    Pane {
        id: pane
        anchors.fill: parent
        anchors.leftMargin: root.leftMargin
        anchors.rightMargin: root.rightMargin
        anchors.topMargin: root.topMargin
        anchors.bottomMargin: root.bottomMargin
        padding: 0
        background: Item {
            BackdropBlur {
                anchors.fill: parent
                source: surface.source
                sigma: 12
                radius: root.borderRadius
            }
            Rectangle {
                anchors.fill: parent
                radius: root.borderRadius
                color: "#1AFFFFFF"
                border.color: "#33FFFFFF"
                border.width: 0.5
            }
        }
    }
}
