import QtQuick
import QtQuick.Controls.Basic

// A light card without blur: translucent fill, thin outline, radius 12. Shows a press
// highlight and emits `tap` when tapped or clicked, unless `interactive` is off.
Item {
    id: root

    default property alias child: pane.contentData
    property bool interactive: true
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

    signal tap()

    implicitWidth: pane.implicitWidth + leftMargin + rightMargin
    implicitHeight: pane.implicitHeight + topMargin + bottomMargin

    Pane {
        id: pane
        anchors.fill: parent
        anchors.leftMargin: root.leftMargin
        anchors.rightMargin: root.rightMargin
        anchors.topMargin: root.topMargin
        anchors.bottomMargin: root.bottomMargin
        padding: 0
        background: Rectangle {
            radius: 12
            color: "#12FFFFFF"
            border.color: "#20FFFFFF"
            border.width: 0.5

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: "white"
                opacity: tapArea.pressed ? 0.08 : (tapArea.containsMouse ? 0.04 : 0)
                Behavior on opacity { NumberAnimation { duration: 120 } }
            }

            // Under the content, so buttons inside the card keep their own clicks.
            MouseArea {
                id: tapArea
                anchors.fill: parent
                enabled: root.interactive && root.enabled
                hoverEnabled: enabled
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.tap()
            }
        }
    }
}
