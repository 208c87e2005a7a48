import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// The player's bottom controls: the time line of a film, the LIVE badge of a channel, and the
// buttons back 10 s, play/pause, forward 10 s and the channel list. Its buttons are reached by
// name (`button`) so that the page can move the focus among them and the top bar's.
Rectangle {
    id: bar
    property real position
    property real duration
    property string positionText
    property string durationText
    property bool showTimeRow
    property bool showLive
    property bool isPlaying
    property bool showChannels
    signal tapped
    signal seekTo(real positionMs)
    signal replay
    signal playPause
    signal forward
    signal channels
    // A button asked for its neighbour (`step` -1 or +1), gave the focus back, or was used by a key.
    signal stepped(string name, int step)
    signal released
    signal keyUsed
    function button(name) {
        return ({
                "replay": replayButton,
                "playPause": playPauseButton,
                "forward": forwardButton,
                "channels": channelsButton
            })[name] || null;
    }
    height: bottomColumn.implicitHeight + 24 + 12
    gradient: Gradient {
        GradientStop {
            position: 0.0
            color: "transparent"
        }
        GradientStop {
            position: 1.0
            color: Qt.rgba(0, 0, 0, 0.87)
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: bar.tapped()
    }
    Column {
        id: bottomColumn
        x: 16
        y: 24
        width: parent.width - 32
        Row {
            visible: bar.showTimeRow
            width: parent.width
            height: visible ? Math.max(slider.implicitHeight, 20) + 8 : 0
            spacing: 8
            Text {
                id: positionText
                anchors.verticalCenter: slider.verticalCenter
                text: bar.positionText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
            }
            Slider {
                id: slider
                width: parent.width - positionText.width - durationText.width - 16
                from: 0
                to: Math.max(1, bar.duration)
                value: Math.min(Math.max(bar.position, 0), to)
                onMoved: bar.seekTo(value)
                background: Rectangle {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: slider.availableWidth
                    height: 3
                    radius: 1.5
                    color: Qt.rgba(1, 1, 1, 0.24)
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: parent.height
                        radius: 1.5
                        color: "#3B82F6"
                    }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: "white"
                }
            }
            Text {
                id: durationText
                anchors.verticalCenter: slider.verticalCenter
                text: bar.durationText
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 12
            }
        }
        Item {
            visible: bar.showLive
            width: parent.width
            height: visible ? liveBadge.height + 8 : 0
            Rectangle {
                id: liveBadge
                anchors.horizontalCenter: parent.horizontalCenter
                width: liveText.implicitWidth + 16
                height: liveText.implicitHeight + 6
                radius: 4
                color: "#F44336"
                Text {
                    id: liveText
                    anchors.centerIn: parent
                    text: "LIVE"
                    color: "white"
                    font.pixelSize: 11
                    font.weight: 700
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24
            IconButton {
                id: replayButton
                onStepped: step => bar.stepped("replay", step)
                onReleased: bar.released()
                onKeyUsed: bar.keyUsed()
                objectName: "playerReplay"
                anchors.verticalCenter: parent.verticalCenter
                label: "Back 10 seconds"
                icon: "replay_10"
                size: 32
                onClicked: bar.replay()
            }
            IconButton {
                id: playPauseButton
                onStepped: step => bar.stepped("playPause", step)
                onReleased: bar.released()
                onKeyUsed: bar.keyUsed()
                objectName: "playerPlayPause"
                anchors.verticalCenter: parent.verticalCenter
                label: bar.isPlaying ? "Pause" : "Play"
                icon: bar.isPlaying ? "pause_circle_filled" : "play_circle_fill"
                size: 52
                onClicked: bar.playPause()
            }
            IconButton {
                id: forwardButton
                onStepped: step => bar.stepped("forward", step)
                onReleased: bar.released()
                onKeyUsed: bar.keyUsed()
                objectName: "playerForward"
                anchors.verticalCenter: parent.verticalCenter
                label: "Forward 10 seconds"
                icon: "forward_10"
                size: 32
                onClicked: bar.forward()
            }
            IconButton {
                id: channelsButton
                onStepped: step => bar.stepped("channels", step)
                onReleased: bar.released()
                onKeyUsed: bar.keyUsed()
                objectName: "playerChannels"
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.showChannels
                label: "Channels"
                icon: "list"
                size: 32
                onClicked: bar.channels()
            }
        }
    }
}
