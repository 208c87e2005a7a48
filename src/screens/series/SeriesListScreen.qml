import QtQuick
import QtQuick.Controls.Basic
import Orv

// The series of one category as a grid of cover cards. Choosing one opens its detail page.
FocusScope {
    id: page

    property string categoryId
    property string categoryName

    readonly property var series: SeriesProvider.seriesModel(categoryId)

    function _load() {
        const api = ServerProvider.api;
        if (api)
            SeriesProvider.loadSeries(api, categoryId);
    }

    Component.onCompleted: Later.call(_load)
    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: true
        appBar: GlassAppBar {
            title: page.categoryName
            showBack: true
        }
        body: FocusScope {
            focus: true

            readonly property int count: page.series ? page.series.count : 0
            readonly property string state_: SeriesProvider.isLoadingSeries && count === 0 ? "loading" : SeriesProvider.hasError && count === 0 ? "error" : count === 0 ? "empty" : "content"

            LoadingIndicator {
                anchors.fill: parent
                visible: parent.state_ === "loading"
            }
            ErrorBanner {
                anchors.fill: parent
                visible: parent.state_ === "error"
                focus: visible
                message: SeriesProvider.error
                onRetry: page._load()
            }
            Text {
                anchors.centerIn: parent
                visible: parent.state_ === "empty"
                text: "No series"
                color: "#9E9E9E"
                font.pixelSize: 14
            }
            PosterGrid {
                id: posters
                anchors.fill: parent
                anchors.topMargin: 56
                visible: parent.state_ === "content"
                focus: visible
                model: page.series
                columns: metrics.seriesGridColumns
                // A focus scope, so that the card inside keeps the focus the grid gives its current cell.
                delegate: FocusScope {
                    id: cell
                    focus: cell.GridView.isCurrentItem
                    required property int index
                    required property var seriesId
                    required property string name
                    required property string cover
                    required property var plot
                    required property var rating
                    width: posters.cellWidth
                    height: posters.cellHeight

                    SeriesCard {
                        objectName: "posterCard" + cell.index
                        width: parent.width - posters.gap
                        height: parent.height - posters.gap
                        focus: true
                        title: cell.name
                        imageUrl: cell.cover
                        rating: cell.rating
                        seriesId: cell.seriesId
                        onTap: AppNavigator.push("SeriesDetailScreen.qml", {
                                "series": {
                                    "seriesId": cell.seriesId,
                                    "name": cell.name,
                                    "cover": cell.cover,
                                    "plot": cell.plot,
                                    "rating": cell.rating
                                }
                            })
                    }
                }
            }
        }
    }
}
