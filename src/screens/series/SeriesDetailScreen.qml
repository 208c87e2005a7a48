import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// One series: a collapsing header with the darkened cover and the name, the plot, a strip of
// season tabs and the episodes of the chosen season. An episode plays once the panel has said
// which subtitle tracks the series has, unless the page was closed meanwhile.
FocusScope {
    id: page

    // {seriesId, name, cover, plot, rating}
    property var series: ({})
    property int _selectedSeason: 0

    readonly property var metrics: Responsive.of(Window.width)
    readonly property var seriesId: series.seriesId || 0
    readonly property string plotText: series.plot === undefined || series.plot === null ? "" : String(series.plot)
    readonly property var seasons: SeriesProvider.seasonsModel(seriesId)
    readonly property var episodes: SeriesProvider.episodesModel(seriesId, _selectedSeason)
    readonly property bool seasonsHeld: {
        SeriesProvider.isLoadingSeasons;
        seasons.count;
        return SeriesProvider.hasSeasons(seriesId);
    }
    // The first that applies: loading, error, the seasons, nothing.
    readonly property string seasonsState: SeriesProvider.isLoadingSeasons && !seasonsHeld ? "loading" : SeriesProvider.hasError && !seasonsHeld ? "error" : seasonsHeld && seasons.count > 0 ? "content" : "none"

    function _load() {
        const api = ServerProvider.api;
        if (api)
            SeriesProvider.loadSeasons(api, seriesId);
    }
    // The cover of the series being played, for the desktop's media controls.
    property var _media: ({})

    function _playEpisode(episode) {
        _media = {
            "artUrl": series.cover || ""
        };
        actions.playEpisode(ServerProvider.api, series.name || "", seriesId, episode);
    }

    // Keys: the focus starts on the season strip (Left and Right between seasons, Select shows
    // one); Down enters the episodes, Up from the first episode comes back to the strip.
    function _focusStrip() {
        const strip = scroller.headerItem ? scroller.headerItem.seasonStrip : null; // qmllint disable type
        if (!strip || !strip.visible)
            return false;
        if (strip.currentIndex < 0)
            strip.currentIndex = page._selectedSeason;
        _focusInStrip = true;
        strip.forceActiveFocus(Qt.OtherFocusReason);
        return true;
    }
    function _focusEpisodes() {
        if (scroller.count === 0)
            return;
        _focusInStrip = false;
        if (scroller.currentIndex < 0)
            scroller.currentIndex = 0;
        if (scroller.currentItem)
            scroller.currentItem.forceActiveFocus(Qt.OtherFocusReason);
    }
    onSeasonsStateChanged: {
        if (seasonsState === "content")
            Later.call(_focusStrip);
        else if (seasonsState === "error")
            Later.call(function () {
                    const banner = scroller.headerItem ? scroller.headerItem.errorBanner : null;
                    if (banner)
                        banner.forceActiveFocus(Qt.OtherFocusReason);
                });
    }
    // While the strip holds the focus, the episode list's current row must not take it: the list
    // makes a row current whenever its model changes (another season shown).
    property bool _focusInStrip: true
    on_SelectedSeasonChanged: {
        scroller.currentIndex = -1;
        if (_focusInStrip)
            Later.call(_focusStrip);
    }

    Component.onCompleted: Later.call(_load)
    Component.onDestruction: actions.shown = false
    StackView.onRemoved: actions.shown = false

    PageActions {
        id: actions
        onPlayerRequested: function (args) {
            AppNavigator.push("PlayerScreen.qml", Object.assign(args, page._media));
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#0A0E14"
    }

    ListView {
        id: scroller
        anchors.fill: parent
        focus: true
        clip: true
        model: page.seasonsState === "content" ? page.episodes : null
        boundsBehavior: Flickable.DragAndOvershootBounds
        keyNavigationEnabled: true
        currentIndex: -1
        ScrollBar.vertical: ScrollBar {
        }

        header: Column {
            width: scroller.width
            property alias seasonStrip: strip
            property alias errorBanner: errorBanner

            // Room for the expanded header, which is drawn pinned over the list.
            Item {
                width: 1
                height: page.metrics.seriesHeaderHeight
            }

            Text {
                visible: page.plotText.length > 0
                x: 16
                width: parent.width - 32
                topPadding: 16
                bottomPadding: 16
                text: page.plotText
                textFormat: Text.PlainText
                color: "#BDBDBD"
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }

            Item {
                visible: page.seasonsState === "loading" || page.seasonsState === "error"
                width: parent.width
                height: Math.max(200, scroller.height - page.metrics.seriesHeaderHeight)
                LoadingIndicator {
                    anchors.fill: parent
                    visible: page.seasonsState === "loading"
                }
                ErrorBanner {
                    id: errorBanner
                    anchors.fill: parent
                    visible: page.seasonsState === "error"
                    message: SeriesProvider.error
                    onRetry: page._load()
                }
            }

            ListView {
                id: strip
                visible: page.seasonsState === "content"
                width: parent.width
                height: page.metrics.seasonTabHeight
                orientation: ListView.Horizontal
                leftMargin: 12
                rightMargin: 12
                clip: true
                model: page.seasons
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                currentIndex: -1
                Keys.onDownPressed: page._focusEpisodes()
                // Nothing above the strip takes keys; the list under it must not move.
                Keys.onUpPressed: {
                }
                delegate: Item {
                    id: tab
                    objectName: "seasonTab" + index
                    required property int index
                    required property var seasonNumber
                    readonly property bool selected: index === page._selectedSeason
                    width: pill.width + 8
                    height: strip.height
                    focus: ListView.isCurrentItem
                    activeFocusOnTab: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: "Season " + tab.seasonNumber
                    Accessible.selected: tab.selected
                    Accessible.focusable: true
                    Accessible.focused: activeFocus
                    Accessible.onPressAction: page._selectedSeason = tab.index
                    Keys.onPressed: function (event) {
                        if (!FocusStyle.isActivateKey(event.key))
                            return;
                        event.accepted = true;
                        if (!event.isAutoRepeat)
                            page._selectedSeason = tab.index;
                    }

                    Rectangle {
                        id: pill
                        anchors.verticalCenter: parent.verticalCenter
                        width: label.implicitWidth + 32
                        height: Math.min(parent.height, label.implicitHeight + 16)
                        radius: 20
                        color: tab.selected ? "#1E40AF" : "#15FFFFFF"
                        border.width: 0.5
                        border.color: tab.selected ? "#3B82F6" : "#30FFFFFF"
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: "Season " + tab.seasonNumber
                            textFormat: Text.PlainText
                            color: tab.selected ? "white" : "#BDBDBD"
                            font.pixelSize: page.metrics.seasonTabFontSize
                            font.weight: tab.selected ? Font.DemiBold : Font.Normal
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: page._selectedSeason = tab.index
                        }
                        FocusRing {
                            shown: tab.activeFocus
                            radius: 20
                            outset: 3
                        }
                    }
                }
            }
        }

        delegate: GlassCard {
            id: episodeRow
            objectName: "episodeRow" + index
            // Roles read through `model`: one of them is named "id", which QML keeps for itself.
            readonly property var episodeNum: model.episodeNum
            readonly property string episodeTitle: model.title
            width: ListView.view.width
            focus: ListView.isCurrentItem && !page._focusInStrip
            Accessible.name: BrowseRules.episodeTitle(episodeTitle, episodeNum)
            Keys.onUpPressed: function (event) {
                // From the first episode Up goes back to the seasons; elsewhere the list moves.
                event.accepted = index === 0 && page._focusStrip();
            }
            leftMargin: 12
            rightMargin: 12
            topMargin: 4
            bottomMargin: 4
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            onTap: page._playEpisode({
                    "id": model.id,
                    "episodeNum": model.episodeNum,
                    "season": model.season,
                    "title": model.title,
                    "containerExtension": model.containerExtension,
                    "directSource": model.directSource
                })

            Row {
                width: episodeRow.width - 48
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    radius: 16
                    color: "#1E40AF"
                    Text {
                        anchors.centerIn: parent
                        text: String(episodeRow.episodeNum)
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 12
                    }
                }
                Item {
                    width: 12
                    height: 1
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32 - 12 - 28
                    text: BrowseRules.episodeTitle(episodeRow.episodeTitle, episodeRow.episodeNum)
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14 * page.metrics.textScale
                    elide: Text.ElideRight
                }
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "play_circle_outline"
                    size: 28
                    color: "#2196F3"
                }
            }
        }
    }

    // The collapsing header: full height at the top of the list, shrinking to 56 as it scrolls.
    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        readonly property real scrolled: scroller.contentY - scroller.originY
        height: Math.max(56, Math.min(page.metrics.seriesHeaderHeight, page.metrics.seriesHeaderHeight - scrolled))
        clip: true

        Rectangle {
            anchors.fill: parent
            color: page.series.cover ? "#0A0E14" : "#212121"
        }
        Image {
            id: cover
            anchors.fill: parent
            visible: !!page.series.cover && status === Image.Ready
            source: page.series.cover || ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
        }
        Rectangle {
            anchors.fill: parent
            visible: cover.visible
            color: "black"
            opacity: 0.54
        }

        ToolButton {
            id: back
            x: 4
            y: 8
            width: 40
            height: 40
            contentItem: MaterialIcon {
                name: "arrow_back"
                size: 24
                color: "white"
            }
            background: Rectangle {
                radius: 20
                color: back.pressed ? "#33FFFFFF" : "transparent"
            }
            onClicked: AppNavigator.pop()
            Accessible.name: "Back"
        }
        Text {
            x: 56
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: parent.width - 72
            text: page.series.name || ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
