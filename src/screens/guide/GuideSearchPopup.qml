import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The guide's programme search: titles first, then descriptions, with channel, day and time.
// Opaque, so the grid does not show through behind the results.
Popup {
    id: finder
    objectName: "guideSearch"

    required property GuideCursor cursor
    required property ProgrammeSearch search
    property real textScale: 1

    // A hit was chosen (a map of ProgrammeSearch.results).
    signal hitChosen(var hit)

    anchors.centerIn: parent
    width: Math.min(parent.width - 32, 560 * textScale)
    height: Math.min(parent.height - 64, 600 * textScale)
    modal: true
    focus: true
    padding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: query.forceActiveFocus()
    background: Rectangle {
        color: "#101520"
        radius: 16
        border.color: "#20FFFFFF"
    }
    Timer {
        id: typingPause
        interval: 300
        onTriggered: finder.search.search(query.text)
    }
    contentItem: Column {
        spacing: 8
        ThemedTextField {
            id: query
            objectName: "guideSearchField"
            width: parent.width
            label: "Search programmes"
            leadingIcon: "search"
            onTextEdited: typingPause.restart()
            Keys.onPressed: function (event) {
                if (event.key === Qt.Key_Down && found.count > 0) {
                    found.currentIndex = 0;
                    found.forceActiveFocus();
                    event.accepted = true;
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    typingPause.stop();
                    finder.search.search(query.text);
                    event.accepted = true;
                }
            }
        }
        Text {
            id: searchStatus
            width: parent.width
            visible: text !== ""
            textFormat: Text.PlainText
            color: "#9E9E9E"
            font.pixelSize: 13 * finder.textScale
            text: GuideProvider.storedAt <= 0 ? "No guide stored yet" : finder.search.busy ? "Searching…" : finder.search.text.trim() !== "" && found.count === 0 ? "No programmes found" : ""
        }
        ListView {
            id: found
            objectName: "guideSearchResults"
            width: parent.width
            height: finder.availableHeight - query.height - (searchStatus.visible ? searchStatus.height + 8 : 0) - 8
            clip: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            model: finder.search.results
            Accessible.role: Accessible.List
            Accessible.name: currentItem ? currentItem.spoken : "" // qmllint disable type
            Accessible.focusable: true
            Accessible.focused: activeFocus
            Keys.onPressed: function (event) {
                if (event.key === Qt.Key_Up && currentIndex <= 0) {
                    query.forceActiveFocus();
                    event.accepted = true;
                } else if (FocusStyle.isActivateKey(event.key) && currentIndex >= 0) {
                    finder.hitChosen(finder.search.results[currentIndex]);
                    event.accepted = true;
                }
            }
            delegate: Rectangle {
                id: hit
                required property int index
                required property var modelData
                readonly property bool focused: found.activeFocus && found.currentIndex === index
                readonly property string when: finder.cursor.dayText(modelData.start) + " " + finder.cursor.timeRange(modelData.start, modelData.stop)
                readonly property string spoken: modelData.title + ", " + modelData.channelName + ", " + when
                // Titles matched come first; the first row matched by its description only
                // says so above it.
                readonly property bool firstInDescription: !modelData.inTitle && (index === 0 || finder.search.results[index - 1].inTitle)
                objectName: "guideSearchResult" + index
                width: found.width
                readonly property real rowHeight: 56 * finder.textScale
                height: rowHeight + (firstInDescription ? 22 : 0)
                radius: 10
                color: "transparent"
                Text {
                    visible: hit.firstInDescription
                    x: 12
                    y: 4
                    textFormat: Text.PlainText
                    color: "#9E9E9E"
                    font.pixelSize: 12
                    text: "Found in descriptions"
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: hit.firstInDescription ? 22 : 0
                    radius: 10
                    color: hit.focused ? "#201E40AF" : "transparent"
                    FocusRing {
                        shown: hit.focused
                        radius: 10
                        outset: 0
                    }
                }
                Column {
                    x: 12
                    y: (hit.firstInDescription ? 22 : 0) + (hit.rowHeight - height) / 2
                    width: parent.width - 24
                    spacing: 2
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 15 * finder.textScale
                        font.weight: Font.DemiBold
                        text: hit.modelData.title
                    }
                    Text {
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        // Left-aligned even when the channel's name is right-to-left.
                        horizontalAlignment: Text.AlignLeft
                        color: "#BDBDBD"
                        font.pixelSize: 12 * finder.textScale
                        text: hit.modelData.channelName + " · " + hit.when
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: finder.hitChosen(hit.modelData)
                }
            }
        }
    }
}
