import QtQuick
import Orv

// The series tab: the panel's series categories as a category grid. Choosing one opens its
// series grid over the home screen.
FocusScope {
    id: page

    function _load() {
        const api = ServerProvider.api
        if (api)
            SeriesProvider.loadCategories(api)
    }

    Component.onCompleted: Qt.callLater(_load)

    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: true
        body: FocusScope {
            focus: true

            // The first state that applies: loading, error, empty, content.
            readonly property string state_: SeriesProvider.isLoadingCategories ? "loading"
                                             : SeriesProvider.hasError ? "error"
                                             : SeriesProvider.categories.count === 0 ? "empty" : "content"

            LoadingIndicator {
                anchors.fill: parent
                visible: parent.state_ === "loading"
            }
            ErrorBanner {
                anchors.fill: parent
                visible: parent.state_ === "error"
                message: SeriesProvider.error
                onRetry: page._load()
            }
            Text {
                anchors.centerIn: parent
                visible: parent.state_ === "empty"
                text: "No categories"
                color: "#9E9E9E"
                font.pixelSize: 14
            }
            CategoryGrid {
                anchors.fill: parent
                visible: parent.state_ === "content"
                focus: visible
                categories: SeriesProvider.categories
                onTap: function (category) {
                    AppNavigator.push("SeriesListScreen.qml",
                                      { categoryId: category.categoryId, categoryName: category.categoryName })
                }
            }
        }
    }
}
