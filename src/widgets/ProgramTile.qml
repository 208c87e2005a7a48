import QtQuick
import Orv.Core

// One programme of the guide sheet: dimmed when past (with a replay symbol on archived channels),
// highlighted with "NOW", progress and description when on, plain when still to come.
FocusScope {
    id: row

    // {title, description, start, end, isNow, isPast, progress}
    property var program: ({})
    property bool hasArchive: false
    property bool hasCatchup: false
    signal catchup(var program)

    readonly property bool isNow: !!program.isNow
    readonly property bool isPast: !!program.isPast
    readonly property bool tappable: DisplayRules.canReplay(isPast, hasArchive, hasCatchup)

    readonly property var metrics: Responsive.of(Window.width)

    implicitHeight: body.implicitHeight + 20 + 4
    activeFocusOnTab: true

    Accessible.role: Accessible.ListItem
    Accessible.name: (program.title || "") + ", " + (program.start ? DisplayRules.timeRange(program.start, program.end) : "") + (isNow ? ", on now" : tappable ? ", replay" : "")
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Keys.onPressed: function (event) {
        if (!FocusStyle.isActivateKey(event.key))
            return;
        event.accepted = true;
        if (!event.isAutoRepeat && row.tappable)
            row.catchup(row.program);
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 8
        color: row.isNow ? "#201E40AF" : (press.pressed ? "#14FFFFFF" : "transparent")
        border.width: row.isNow ? 0.5 : 0
        border.color: "#401E40AF"

        FocusRing {
            shown: row.activeFocus
            radius: 8
            outset: 2
        }

        MouseArea {
            id: press
            anchors.fill: parent
            enabled: row.tappable
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: row.catchup(row.program)
        }

        Column {
            id: body
            x: 12
            y: 10
            width: parent.width - 24

            Item {
                width: parent.width
                height: Math.max(time.implicitHeight, badge.visible ? badge.height : 0, replayIcon.visible ? 16 : 0)
                Text {
                    id: time
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.program.start ? DisplayRules.timeRange(row.program.start, row.program.end) : ""
                    textFormat: Text.PlainText
                    color: row.isPast ? "#757575" : "#BDBDBD"
                    font.pixelSize: 11 * row.metrics.textScale
                    font.weight: Font.Medium
                }
                MaterialIcon {
                    id: replayIcon
                    visible: row.isPast && row.hasArchive
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "replay"
                    size: 16
                    color: "#FF9800"
                }
                Rectangle {
                    id: badge
                    visible: row.isNow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: nowText.implicitWidth + 12
                    height: nowText.implicitHeight + 2
                    radius: 3
                    color: "#F44336"
                    Text {
                        id: nowText
                        anchors.centerIn: parent
                        text: "NOW"
                        color: "white"
                        font.pixelSize: 9 * row.metrics.textScale
                        font.weight: Font.Bold
                    }
                }
            }
            Item {
                width: 1
                height: 4
            }
            Text {
                width: parent.width
                text: row.program.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13 * row.metrics.textScale
                font.weight: row.isNow ? Font.DemiBold : Font.Normal
                color: row.isPast ? "#9E9E9E" : "white"
                opacity: !row.isPast && !row.isNow ? 0.7 : 1
            }
            Item {
                visible: row.isNow
                width: 1
                height: 6
            }
            Rectangle {
                visible: row.isNow
                width: parent.width
                height: 3
                radius: 2
                color: "#1FFFFFFF"
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, row.program.progress || 0))
                    height: parent.height
                    radius: 2
                    color: "#3B82F6"
                }
            }
            Item {
                visible: row.isNow && !!row.program.description
                width: 1
                height: 4
            }
            Text {
                visible: row.isNow && !!row.program.description
                width: parent.width
                text: row.program.description || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 11 * row.metrics.textScale
                color: "#9E9E9E"
            }
        }
    }
}
