import QtQuick
import QtQuick.Controls.Basic
import Orv.Core

// The channel list inside the player: the channels the player moves through, each with its
// programme on now. It opens with the focus on the playing channel; Up/Down move, Select (or a
// click) switches, Escape or Back closes it.
Rectangle {
    id: overlay

    // [{streamId, name, logo, num}] and the position of the one playing.
    property var channels: []
    property int playingIndex: -1
    // (streamId, name) -> {nowTitle, ...}; the page binds it to the guide holders' revisions.
    property var scheduleOf: function (streamId, name) {
        return ({});
    }
    // Switch to the channel at this position; close without switching.
    signal chosen(int index)
    signal dismissed

    // Read from the sofa on a television, as the channel rows.
    readonly property real textScale: Responsive.of(Window.width).textScale

    color: "#F0101520"
    radius: 14
    border.width: 1
    border.color: "#33FFFFFF"

    function open() {
        list.currentIndex = Math.max(0, overlay.playingIndex);
        list.positionViewAtIndex(list.currentIndex, ListView.Center);
        list.forceActiveFocus();
    }

    Text {
        id: heading
        x: 16
        y: 12
        text: "Channels"
        color: "white"
        font.pixelSize: 18 * overlay.textScale
        font.weight: 600
    }

    ListView {
        id: list
        objectName: "channelOverlayList"
        anchors.fill: parent
        anchors.topMargin: heading.y + heading.height + 8
        anchors.bottomMargin: 8
        clip: true
        model: overlay.channels
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: "Channels"

        Keys.onPressed: function (event) {
            if (FocusStyle.isActivateKey(event.key)) {
                if (!event.isAutoRepeat)
                    overlay.chosen(list.currentIndex);
                event.accepted = true;
            } else if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.key === Qt.Key_BackSpace || event.key === Qt.Key_L || event.key === Qt.Key_Menu) {
                overlay.dismissed();
                event.accepted = true;
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                event.accepted = true; // the picture does not seek behind the list
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property var modelData
            readonly property bool playing: index === overlay.playingIndex
            readonly property var schedule: overlay.scheduleOf(modelData.streamId, modelData.name)
            width: ListView.view.width
            height: 60 * overlay.textScale
            activeFocusOnTab: false
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.name
            Accessible.selected: ListView.isCurrentItem

            Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                radius: 10
                color: row.playing ? "#332196F3" : (rowMouse.containsMouse ? "#14FFFFFF" : "transparent")
                FocusRing {
                    shown: row.ListView.isCurrentItem && list.activeFocus
                    radius: 10
                    outset: 0
                }
            }
            Row {
                x: 20
                width: parent.width - 40
                height: parent.height
                spacing: 12
                Text {
                    id: num
                    width: 40 * overlay.textScale
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.num > 0 ? String(row.modelData.num) : ""
                    color: "#B0FFFFFF"
                    font.pixelSize: 15 * overlay.textScale
                    horizontalAlignment: Text.AlignRight
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - num.width - playingMark.width - 24
                    Text {
                        width: parent.width
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 16 * overlay.textScale
                        font.weight: row.playing ? 600 : 400
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        visible: text !== ""
                        text: row.schedule.nowTitle || ""
                        textFormat: Text.PlainText
                        color: "#9E9E9E"
                        font.pixelSize: 13 * overlay.textScale
                        elide: Text.ElideRight
                    }
                }
                MaterialIcon {
                    id: playingMark
                    anchors.verticalCenter: parent.verticalCenter
                    name: "play_arrow"
                    size: 20
                    color: "#60A5FA"
                    opacity: row.playing ? 1 : 0
                }
            }
            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: overlay.chosen(row.index)
            }
        }
        ScrollBar.vertical: ScrollBar {
        }
    }
}
