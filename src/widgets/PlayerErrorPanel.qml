import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// Why playback failed, with Retry and Back. Select presses the focused button, Left/Right move
// between the two, Up gives the focus back (`released`) and the back keys ask to leave (`back`).
Rectangle {
    id: panel
    property string text
    // The widest the panel may grow.
    property real maximumWidth: 400
    signal retry
    signal back
    signal released
    function focusRetry() {
        retryButton.forceActiveFocus();
    }
    width: Math.min(maximumWidth, errorColumn.implicitWidth + 40)
    height: errorColumn.implicitHeight + 40
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.87)
    MouseArea {
        anchors.fill: parent
    } // taps on the panel are the panel's
    function _buttonKey(event) {
        if (FocusStyle.isActivateKey(event.key)) {
            if (!event.isAutoRepeat)
                (retryButton.activeFocus ? retryButton : backButton).clicked();
            event.accepted = true;
        } else if (event.key === Qt.Key_Left) {
            retryButton.forceActiveFocus();
            event.accepted = true;
        } else if (event.key === Qt.Key_Right) {
            backButton.forceActiveFocus();
            event.accepted = true;
        } else if (event.key === Qt.Key_Up) {
            panel.released();
            event.accepted = true;
        } else if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            panel.back();
            event.accepted = true;
        } else if (event.key === Qt.Key_Down) {
            event.accepted = true;
        }
    }
    Column {
        id: errorColumn
        anchors.centerIn: parent
        width: Math.min(implicitWidth, panel.maximumWidth - 40)
        spacing: 0
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "error_outline"
            font.family: "Material Icons"
            font.pixelSize: 40
            color: "#F44336"
        }
        Item {
            width: 1
            height: 12
        }
        Text {
            width: Math.min(implicitWidth, panel.maximumWidth - 40)
            anchors.horizontalCenter: parent.horizontalCenter
            text: panel.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 13
        }
        Item {
            width: 1
            height: 16
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Button {
                id: retryButton
                objectName: "playerRetryButton"
                onClicked: panel.retry()
                Accessible.name: "Retry"
                Keys.onPressed: event => panel._buttonKey(event)
                FocusRing {
                    shown: retryButton.activeFocus
                    radius: 4
                }
                contentItem: Row {
                    spacing: 6
                    Text {
                        text: "refresh"
                        font.family: "Material Icons"
                        font.pixelSize: 18
                        color: "white"
                    }
                    Text {
                        text: "Retry"
                        color: "white"
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: 4
                    color: retryButton.down ? "#1976D2" : "#2196F3"
                }
            }
            Button {
                id: backButton
                objectName: "playerErrorBackButton"
                onClicked: panel.back()
                Accessible.name: "Back"
                Keys.onPressed: event => panel._buttonKey(event)
                FocusRing {
                    shown: backButton.activeFocus
                    radius: 4
                }
                contentItem: Text {
                    text: "Back"
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 14
                }
                background: Rectangle {
                    radius: 4
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.3)
                }
            }
        }
    }
}
