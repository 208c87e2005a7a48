import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import Orv
import Orv.Core
import Orv.Widgets

// The search tab: loads the panel's complete live, movie and series catalogues once, then filters
// them by name as the user types (300 ms after the last key), at most 20 results of each kind.
// The page follows its state object's rebuilds only: the clear button and the messages follow
// the query with the filter's delay.
FocusScope {
    id: page

    readonly property var metrics: Responsive.of(Window.width)
    // For tests and previews that drive the page.
    readonly property alias searchState: search
    readonly property bool hasResults: search.channelResults.count + search.vodResults.count + search.seriesResults.count > 0

    function _loadAll() {
        search.load(ServerProvider.api);
    }
    function _playVodFromSearch(row) {
        search.playVodResult(ServerProvider.api, row);
    }

    Component.onCompleted: Later.call(_loadAll)
    Component.onDestruction: search.shown = false

    SearchScreenState {
        id: search
        onPlayerRequested: function (args) {
            AppNavigator.pushPlayer(args, page._followPlayer);
        }
    }
    // The player changed channel among the channels found: its row takes the focus this page
    // gives back when the player closes (the player keeps the keys until then).
    function _followPlayer(index, streamId) {
        const row = channelRows.itemAt(index);
        if (row && Number(search.channelResults.get(index).streamId) === Number(streamId)) // qmllint disable type
            row.focus = true;
    }

    // Up and Down walk the result rows of all three kinds in order; Up from the first row goes
    // back to the field.
    function _isResultRow(item) {
        return !!item && /^(channel|vod|series)Result\d+$/.test(item.objectName);
    }
    function _moveFocus(from, forward) {
        const next = from.nextItemInFocusChain(forward);
        if (_isResultRow(next))
            next.forceActiveFocus(Qt.OtherFocusReason);
        else if (!forward)
            field.forceActiveFocus(Qt.OtherFocusReason);
    }
    function _focusFirstResult() {
        if (!results.visible)
            return;
        for (let item = field.nextItemInFocusChain(true); item && item !== field; item = item.nextItemInFocusChain(true)) {
            if (_isResultRow(item)) {
                item.forceActiveFocus(Qt.OtherFocusReason);
                return;
            }
        }
    }
    // Scrolls the list so that the focused row is in view.
    function _reveal(row) {
        FocusWalk.reveal(results, row, 8, 0);
    }

    component SectionHeader: Item {
        id: header
        property string title
        property string icon
        property int count
        width: ListView.view ? ListView.view.width : 0
        implicitHeight: headerRow.implicitHeight + 12 + 6
        Row {
            id: headerRow
            x: 4
            y: 12
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: header.icon
                size: 18
                color: "#2196F3"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: header.title
                color: "#BDBDBD"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "(" + header.count + ")"
                color: "#757575"
                font.pixelSize: 11
            }
        }
    }

    component ResultRow: GlassCard {
        id: resultRow
        property string leadingIcon
        property string label
        property bool showRating: false
        property string ratingText
        property string trailingIcon: "play_circle_outline"
        property color trailingColor: "#2196F3"
        width: ListView.view ? ListView.view.width : 0
        Accessible.name: label
        onActiveFocusChanged: if (activeFocus)
            page._reveal(resultRow)
        Keys.onUpPressed: page._moveFocus(resultRow, false)
        Keys.onDownPressed: page._moveFocus(resultRow, true)
        bottomMargin: 4
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        Row {
            width: resultRow.width - 24
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: resultRow.leadingIcon
                size: 20
                color: "#9E9E9E"
            }
            Item {
                width: 10
                height: 1
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 20 - 10 - 22 - (ratingBlock.visible ? ratingBlock.width : 0)
                text: resultRow.label
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                id: ratingBlock
                visible: resultRow.showRating
                anchors.verticalCenter: parent.verticalCenter
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "star"
                    size: 12
                    color: "#FFC107"
                }
                Item {
                    width: 2
                    height: 1
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: resultRow.ratingText
                    textFormat: Text.PlainText
                    color: "#9E9E9E"
                    font.pixelSize: 11
                }
                Item {
                    width: 8
                    height: 1
                }
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: resultRow.trailingIcon
                size: 22
                color: resultRow.trailingColor
            }
        }
    }

    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: true
        appBar: GlassAppBar {
            title: "Search"
            showBack: AppNavigator.canPop()
            onBackRequested: AppNavigator.pop()
        }
        body: FocusScope {
            focus: true

            Column {
                anchors.fill: parent
                anchors.topMargin: 56

                Item {
                    width: parent.width
                    height: field.height + 16

                    TextField {
                        id: field
                        objectName: "searchField"
                        x: page.metrics.contentPadding
                        y: 8
                        width: parent.width - 2 * page.metrics.contentPadding
                        focus: true
                        color: "white"
                        font.pixelSize: 15
                        placeholderText: "Search channels, movies, series..."
                        placeholderTextColor: "#757575"
                        selectByMouse: true
                        leftPadding: 44
                        rightPadding: clearButton.visible ? 44 : 12
                        topPadding: 12
                        bottomPadding: 12
                        onTextEdited: search.edit(text)
                        Keys.onDownPressed: page._focusFirstResult()
                        Accessible.name: "Search"
                        background: Rectangle {
                            radius: 12
                            color: "#15FFFFFF"
                            border.width: field.activeFocus ? 1 : 0.5
                            border.color: field.activeFocus ? "#3B82F6" : "#20FFFFFF"
                            FocusRing {
                                shown: field.activeFocus
                                radius: 12
                                outset: 2
                            }
                        }
                        MaterialIcon {
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search"
                            size: 22
                            color: "#9E9E9E"
                        }
                        MaterialIcon {
                            id: clearButton
                            objectName: "clearButton"
                            visible: search.text.length > 0
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "clear"
                            size: 20
                            color: "#9E9E9E"
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -8
                                onClicked: {
                                    field.clear();
                                    search.clearQuery();
                                }
                            }
                        }
                    }
                }

                Item {
                    id: content
                    width: parent.width
                    height: parent.height - y

                    ProgressCircle {
                        anchors.centerIn: parent
                        visible: search.loading
                        size: 36
                        color: "#2196F3"
                    }

                    ListView {
                        id: results
                        objectName: "searchResults"
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        visible: !search.loading && search.text.length > 0 && page.hasResults
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        footer: Item {
                            width: 1
                            height: 16
                        }
                        model: ObjectModel {
                            SectionHeader {
                                visible: search.channelResults.count > 0
                                height: visible ? implicitHeight : 0
                                title: "Live TV"
                                icon: "live_tv"
                                count: search.channelResults.count
                            }
                            Column {
                                width: results.width
                                Repeater {
                                    id: channelRows
                                    model: search.channelResults
                                    delegate: ResultRow {
                                        required property int index
                                        required property string name
                                        objectName: "channelResult" + index
                                        width: results.width
                                        leadingIcon: "live_tv"
                                        label: name
                                        onTap: search.playChannelIn(ServerProvider.api, search.channelResults, search.channelResults.get(index).streamId, ConfigProvider.liveStreamExtension || "ts")
                                    }
                                }
                            }
                            SectionHeader {
                                visible: search.vodResults.count > 0
                                height: visible ? implicitHeight : 0
                                title: "Movies"
                                icon: "movie"
                                count: search.vodResults.count
                            }
                            Column {
                                width: results.width
                                Repeater {
                                    model: search.vodResults
                                    delegate: ResultRow {
                                        required property int index
                                        required property string name
                                        required property var rating
                                        required property bool ratingShown
                                        objectName: "vodResult" + index
                                        width: results.width
                                        leadingIcon: "movie"
                                        label: name
                                        showRating: ratingShown
                                        ratingText: rating === undefined || rating === null ? "" : rating
                                        onTap: page._playVodFromSearch(index)
                                    }
                                }
                            }
                            SectionHeader {
                                visible: search.seriesResults.count > 0
                                height: visible ? implicitHeight : 0
                                title: "Series"
                                icon: "video_collection"
                                count: search.seriesResults.count
                            }
                            Column {
                                width: results.width
                                Repeater {
                                    model: search.seriesResults
                                    delegate: ResultRow {
                                        required property int index
                                        required property string name
                                        required property var rating
                                        required property bool ratingShown
                                        objectName: "seriesResult" + index
                                        width: results.width
                                        leadingIcon: "video_collection"
                                        label: name
                                        showRating: ratingShown
                                        ratingText: rating === undefined || rating === null ? "" : rating
                                        trailingIcon: "chevron_right"
                                        trailingColor: "#9E9E9E"
                                        onTap: AppNavigator.push("SeriesDetailScreen.qml", {
                                                "series": search.seriesAt(index)
                                            })
                                    }
                                }
                            }
                        }
                    }

                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        visible: !search.loading && !results.visible
                        text: search.text.length > 0 ? "No results for \"" + search.text + "\"" : (search.loaded ? "Type to search across all content" : "Loading content...")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "#757575"
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}
