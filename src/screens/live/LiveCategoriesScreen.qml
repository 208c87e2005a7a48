import QtQuick
import Orv

// The live TV tab: the panel's live categories as a category grid. Choosing one opens its
// channel list over the home screen.
FocusScope {
    id: page

    function _load() {
        const api = ServerProvider.api
        if (api)
            LiveProvider.loadCategories(api)
    }

    Component.onCompleted: Qt.callLater(_load)

    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: true
        body: FocusScope {
            focus: true

            // The first state that applies: loading, error, empty, content.
            readonly property string state_: LiveProvider.isLoadingCategories ? "loading"
                                             : LiveProvider.hasError ? "error"
                                             : LiveProvider.categories.count === 0 ? "empty" : "content"

            LoadingIndicator {
                anchors.fill: parent
                visible: parent.state_ === "loading"
            }
            ErrorBanner {
                anchors.fill: parent
                visible: parent.state_ === "error"
                message: LiveProvider.error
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
                categories: LiveProvider.categories
                onTap: function (category) {
                    AppNavigator.push("LiveChannelsScreen.qml",
                                      { categoryId: category.categoryId, categoryName: category.categoryName })
                }
            }
        }
    }
}
