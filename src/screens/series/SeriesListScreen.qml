import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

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
            showBack: AppNavigator.canPop()
            onBackRequested: AppNavigator.pop()
        }
        body: LoadStates {
            focus: true
            loading: SeriesProvider.isLoadingSeries
            failed: SeriesProvider.hasError
            count: page.series ? page.series.count : 0
            error: SeriesProvider.error
            emptyText: "No series"
            onRetry: page._load()

            PosterGrid {
                id: posters
                anchors.fill: parent
                anchors.topMargin: 56
                focus: true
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
