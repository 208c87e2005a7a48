import QtQuick
import Orv

// Stands in for a browsing tab whose screen is not part of this build.
Item {
    id: placeholder
    property string title
    property string icon

    Column {
        anchors.centerIn: parent
        spacing: 12
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: placeholder.icon
            size: 48
            color: "#8AFFFFFF"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            textFormat: Text.PlainText
            color: "#9E9E9E"
            font.pixelSize: 16
        }
    }
}
