import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

// A short message at the bottom of the window for `duration` milliseconds.
Popup {
    id: bar

    property string message
    property int duration: 4000

    function show(text) {
        message = text;
        open();
        hideTimer.restart();
    }

    parent: Overlay.overlay
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 : 0
    width: parent ? Math.min(560, parent.width - 32) : 320
    padding: 14
    leftPadding: 16
    rightPadding: 16

    background: Rectangle {
        radius: 8
        color: "#FF323232"
    }
    contentItem: Text {
        text: bar.message
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }

    Timer {
        id: hideTimer
        interval: bar.duration
        onTriggered: bar.close()
    }
}
