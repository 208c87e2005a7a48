import QtQuick
import Orv.Core

// The channel banner of the player: number, logo and name of the channel the keys point at, with
// the programme on now (times and progress) and the one after it. The page shows it on every
// channel change and on the info key; it follows a held key before anything loads.
Rectangle {
    id: banner

    // The channel: {streamId, name, logo, num}.
    property var channel: ({})
    // The schedule: {nowTitle, nowStart, nowEnd, nowProgress, nextTitle, nextStart}.
    property var schedule: ({})
    readonly property bool narrow: width < 520

    implicitHeight: content.implicitHeight + 28
    radius: 14
    color: "#E6101520"
    border.width: 1
    border.color: "#33FFFFFF"

    Accessible.role: Accessible.StatusBar
    Accessible.name: (channel.num > 0 ? channel.num + " " : "") + (channel.name || "") + (schedule.nowTitle ? ", " + schedule.nowTitle : "")

    Row {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 14

        Text {
            id: number
            anchors.verticalCenter: parent.verticalCenter
            visible: banner.channel.num > 0
            text: banner.channel.num > 0 ? String(banner.channel.num) : ""
            color: "white"
            font.pixelSize: banner.narrow ? 26 : 40
            font.weight: 700
        }
        Rectangle {
            id: logoBox
            anchors.verticalCenter: parent.verticalCenter
            width: banner.narrow ? 48 : 72
            height: width
            radius: 10
            color: "#22FFFFFF"
            Image {
                id: logo
                anchors.fill: parent
                anchors.margins: 6
                source: banner.channel.logo || ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                sourceSize.width: 128
            }
            MaterialIcon {
                anchors.centerIn: parent
                visible: logo.status !== Image.Ready
                name: "live_tv"
                size: logoBox.width / 2
                color: "#9E9E9E"
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - logoBox.width - (number.visible ? number.width + content.spacing : 0) - content.spacing
            spacing: 4
            Text {
                width: parent.width
                text: banner.channel.name || ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: banner.narrow ? 17 : 24
                font.weight: 600
                elide: Text.ElideRight
            }
            Row {
                width: parent.width
                spacing: 8
                visible: !!banner.schedule.nowTitle
                Text {
                    id: nowTimes
                    text: (banner.schedule.nowStart || "") + "–" + (banner.schedule.nowEnd || "")
                    color: "#60A5FA"
                    font.pixelSize: banner.narrow ? 13 : 16
                }
                Text {
                    width: parent.width - nowTimes.width - 8
                    text: banner.schedule.nowTitle || ""
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: banner.narrow ? 13 : 16
                    elide: Text.ElideRight
                }
            }
            EpgProgressBar {
                width: parent.width
                visible: !!banner.schedule.nowTitle
                progress: banner.schedule.nowProgress || 0
            }
            Row {
                width: parent.width
                spacing: 8
                visible: !!banner.schedule.nextTitle
                Text {
                    id: nextTime
                    text: "Next " + (banner.schedule.nextStart || "")
                    color: "#B0FFFFFF"
                    font.pixelSize: banner.narrow ? 12 : 14
                }
                Text {
                    width: parent.width - nextTime.width - 8
                    text: banner.schedule.nextTitle || ""
                    textFormat: Text.PlainText
                    color: "#B0FFFFFF"
                    font.pixelSize: banner.narrow ? 12 : 14
                    elide: Text.ElideRight
                }
            }
            Text {
                visible: !banner.schedule.nowTitle && !banner.schedule.nextTitle
                text: "No programme information"
                color: "#9E9E9E"
                font.pixelSize: banner.narrow ? 12 : 14
            }
        }
    }
}
