import QtQuick
import Orv
import Orv.Core
import Orv.Widgets

// One channel of the guide grid: its number, logo and name, then the programmes of the time
// window shown, placed on the axis. A click on a programme focuses it and acts as Select does.
Item {
    id: rowItem

    required property int index
    required property string name
    required property var number
    required property string logo
    required property bool inGuide

    required property GuideCursor cursor
    required property GuideGridModel rows
    property bool gridFocused: false
    property bool narrow: false
    property real channelWidth: 240
    property real perSecond: 0
    property real textScale: 1
    // Raised when the stored guide changes, so the row reads its programmes again.
    property int revision: 0

    signal programmeClicked(var programme)

    readonly property bool current: cursor.row === index

    Rectangle {
        id: channelCell
        width: rowItem.channelWidth - 4
        height: parent.height - 4
        x: 2
        y: 2
        radius: 8
        color: rowItem.current ? "#201E40AF" : "#10FFFFFF"
        Row {
            anchors.fill: parent
            anchors.leftMargin: rowItem.narrow ? 6 : 8
            anchors.rightMargin: rowItem.narrow ? 4 : 8
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                visible: !rowItem.narrow
                textFormat: Text.PlainText
                color: "#9E9E9E"
                font.pixelSize: 12 * rowItem.textScale
                text: rowItem.number
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: width
                visible: !rowItem.narrow
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                sourceSize.width: 80
                source: rowItem.narrow ? "" : rowItem.logo
            }
            // Narrow: the number above a name that wraps (within words when it must) over
            // the whole column, instead of a logo beside a cut name.
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - x
                Text {
                    visible: rowItem.narrow
                    textFormat: Text.PlainText
                    color: "#9E9E9E"
                    font.pixelSize: 11 * rowItem.textScale
                    text: rowItem.number
                }
                Text {
                    objectName: "guideChannelName"
                    width: parent.width
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: (rowItem.narrow ? 11 : 14) * rowItem.textScale
                    maximumLineCount: rowItem.narrow ? 3 : 2
                    lineHeight: rowItem.narrow ? 0.95 : 1
                    // Whole words per line where they fit; a word longer than the column breaks.
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    elide: Text.ElideRight
                    text: rowItem.name
                }
            }
        }
    }

    Item {
        id: lane
        x: rowItem.channelWidth
        width: parent.width - x
        height: parent.height
        clip: true
        readonly property var programmes: {
            rowItem.revision;
            return rowItem.inGuide ? rowItem.rows.programmes(rowItem.index, rowItem.cursor.viewStart, rowItem.cursor.viewEnd) : [];
        }
        Text {
            visible: !rowItem.inGuide
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            textFormat: Text.PlainText
            color: "#757575"
            font.pixelSize: 12 * rowItem.textScale
            text: "No guide for this channel"
        }
        Repeater {
            model: lane.programmes
            delegate: Rectangle {
                id: cell
                required property var modelData
                readonly property real from: Math.max(modelData.start, rowItem.cursor.viewStart)
                readonly property bool isNow: modelData.start <= rowItem.cursor.now && rowItem.cursor.now < modelData.stop
                readonly property bool isPast: modelData.stop <= rowItem.cursor.now
                readonly property bool focused: rowItem.current && modelData.start === rowItem.cursor.focusStart
                readonly property bool focusShown: focused && rowItem.gridFocused
                objectName: focused ? "guideFocusedCell" : ""
                x: (from - rowItem.cursor.viewStart) * rowItem.perSecond + 1
                y: 2
                width: Math.max(2, (modelData.stop - from) * rowItem.perSecond - 2)
                height: rowItem.height - 4
                radius: 8
                color: focused ? "#401E40AF" : isNow ? "#201E40AF" : "#0CFFFFFF"
                border.color: isNow ? "#401E40AF" : "#14FFFFFF"
                border.width: 0.5
                FocusRing {
                    shown: cell.focusShown
                    radius: 8
                    outset: 2
                }
                Column {
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: cell.isPast ? "#9E9E9E" : "white"
                        font.pixelSize: (rowItem.narrow ? 12 : 14) * rowItem.textScale
                        font.weight: cell.isNow ? Font.DemiBold : Font.Normal
                        text: cell.modelData.title
                    }
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: cell.isPast ? "#757575" : "#BDBDBD"
                        font.pixelSize: 11 * rowItem.textScale
                        text: rowItem.cursor.timeRange(cell.modelData.start, cell.modelData.stop)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: rowItem.programmeClicked(cell.modelData)
                }
            }
        }
    }
}
