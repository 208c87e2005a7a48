import QtQuick
import QtQuick.Layouts
import Orv.Core

// A failed load: the error icon, the message and a retry button, centred.
FocusScope {
    id: root
    objectName: "errorBanner"

    property string message
    signal retry

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 48)
        spacing: 0

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 48
            color: "#EF5350"
        }
        Item {
            implicitHeight: 12
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.width - 48
            text: root.message
            textFormat: Text.PlainText
            color: "#9E9E9E"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item {
            implicitHeight: 16
        }
        RaisedButton {
            objectName: "retryButton"
            // The banner passes its focus to Retry, the one thing to do here.
            focus: true
            Layout.alignment: Qt.AlignHCenter
            iconName: "refresh"
            text: "Retry"
            onClicked: root.retry()
        }
    }
}
