import QtQuick
import Orv

// The movies tab: the panel's movie categories as a category grid. Choosing one opens its
// movie grid over the home screen.
FocusScope {
    id: page

    function _load() {
        const api = ServerProvider.api
        if (api)
            VodProvider.loadCategories(api)
    }

    Component.onCompleted: Qt.callLater(_load)

    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: true
        body: FocusScope {
            focus: true

            // The first state that applies: loading, error, empty, content.
            readonly property string state_: VodProvider.isLoadingCategories ? "loading"
                                             : VodProvider.hasError ? "error"
                                             : VodProvider.categories.count === 0 ? "empty" : "content"

            LoadingIndicator {
                anchors.fill: parent
                visible: parent.state_ === "loading"
            }
            ErrorBanner {
                anchors.fill: parent
                visible: parent.state_ === "error"
                message: VodProvider.error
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
                categories: VodProvider.categories
                onTap: function (category) {
                    AppNavigator.push("VodListScreen.qml",
                                      { categoryId: category.categoryId, categoryName: category.categoryName })
                }
            }
        }
    }
}
