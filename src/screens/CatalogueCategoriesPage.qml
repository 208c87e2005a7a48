import QtQuick
import Orv

// The category page of one catalogue (live TV, movies or series): the holder's categories as a
// category grid; choosing one pushes `listScreen` with the category's id and name. The three tabs
// of the home screen are this page with their own holder.
FocusScope {
    id: page

    // LiveProvider, VodProvider or SeriesProvider.
    required property var holder
    required property string listScreen

    function _load() {
        const api = ServerProvider.api;
        if (api)
            holder.loadCategories(api);
    }

    Component.onCompleted: Later.call(_load)

    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: true
        body: FocusScope {
            focus: true

            // The first state that applies: loading, error, empty, content. The holder has one error
            // for all its loads; the banner shows only while no categories are held, so that a
            // failed list of one category never hides the grid, and Retry always asks again.
            readonly property int count: page.holder.categories.count
            readonly property string state_: page.holder.isLoadingCategories ? "loading" : page.holder.hasError && count === 0 ? "error" : count === 0 ? "empty" : "content"

            LoadingIndicator {
                anchors.fill: parent
                visible: parent.state_ === "loading"
            }
            ErrorBanner {
                anchors.fill: parent
                visible: parent.state_ === "error"
                focus: visible
                message: page.holder.error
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
                categories: page.holder.categories
                onTap: function (category) {
                    AppNavigator.push(page.listScreen, {
                            "categoryId": category.categoryId,
                            "categoryName": category.categoryName
                        });
                }
            }
        }
    }
}
