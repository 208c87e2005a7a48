import QtQuick
import Orv
import Orv.Core
import Orv.Widgets

// The guide's day bar: yesterday, today and six days after, then Favourites, the category and
// the programme search. The days scroll; the three filters stay at the end, so the mouse reaches
// them at every width. Keys move one position at a time over all eleven.
FocusScope {
    id: bar
    objectName: "guideDays"

    required property GuideCursor cursor
    property bool favouritesOnly: false
    property string categoryName: ""
    // Only icons for the filters (a narrow window).
    property bool compact: false
    property real textScale: 1
    property int currentIndex: cursor.today

    signal picked(int position)
    signal leave

    readonly property int filterStart: cursor.favouritesPosition
    readonly property real chipHeight: Math.round(36 * Math.max(1, textScale * 0.85))

    implicitHeight: chipHeight
    Accessible.role: Accessible.PageTabList
    Accessible.name: cursor.dayBarLabel(currentIndex, categoryName)
    Accessible.focusable: true
    Accessible.focused: activeFocus

    onCurrentIndexChanged: if (currentIndex < filterStart)
        days.positionViewAtIndex(currentIndex, ListView.Contain)

    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Left && currentIndex > 0) {
            currentIndex--;
        } else if (event.key === Qt.Key_Right && currentIndex < cursor.dayBarCount - 1) {
            currentIndex++;
        } else if (event.key === Qt.Key_Down) {
            bar.leave();
        } else if (FocusStyle.isActivateKey(event.key)) {
            bar.picked(currentIndex);
        } else {
            return;
        }
        event.accepted = true;
    }

    component Chip: Rectangle {
        id: chip
        required property int position
        property string icon: ""
        readonly property bool chosen: bar.cursor.dayBarChosen(position, bar.favouritesOnly, bar.categoryName !== "") // qmllint disable type
        readonly property bool focused: bar.activeFocus && bar.currentIndex === position
        readonly property string label: bar.cursor.dayBarLabel(position, bar.categoryName)
        width: (icon !== "" ? iconItem.width : label_.implicitWidth) + 24
        height: bar.chipHeight
        radius: 12
        color: chosen ? "#201E40AF" : "transparent"
        border.color: chosen ? "#401E40AF" : "#20FFFFFF"
        border.width: 1
        Accessible.role: Accessible.PageTab
        Accessible.name: label
        FocusRing {
            shown: chip.focused
            radius: 12
            outset: 2
        }
        MaterialIcon {
            id: iconItem
            visible: chip.icon !== ""
            anchors.centerIn: parent
            name: chip.icon
            size: 20 * Math.max(1, bar.textScale * 0.85)
            color: label_.color
        }
        Text {
            id: label_
            visible: chip.icon === ""
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: chip.chosen || chip.focused ? "#3B82F6" : "#8AFFFFFF"
            font.pixelSize: 13 * bar.textScale
            font.weight: chip.chosen ? Font.DemiBold : Font.Normal
            text: chip.label
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                bar.currentIndex = chip.position;
                bar.picked(chip.position);
            }
        }
    }

    ListView {
        id: days
        anchors.left: parent.left
        anchors.right: filters.left
        anchors.rightMargin: 6
        height: bar.chipHeight
        orientation: ListView.Horizontal
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: bar.filterStart
        delegate: Chip {
            required property int index
            position: index
        }
    }

    Row {
        id: filters
        anchors.right: parent.right
        spacing: 6
        Chip {
            objectName: "guideFavouritesChip"
            position: bar.filterStart
            icon: bar.compact ? "star" : ""
        }
        Chip {
            objectName: "guideCategoryChip"
            position: bar.filterStart + 1
            icon: bar.compact ? "filter_list" : ""
        }
        Chip {
            objectName: "guideSearchChip"
            position: bar.filterStart + 2
            icon: bar.compact ? "search" : ""
        }
    }
}
