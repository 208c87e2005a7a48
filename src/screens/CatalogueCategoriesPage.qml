import QtQuick
import Orv
import Orv.Core
import Orv.Widgets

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
        body: LoadStates {
            focus: true
            loading: page.holder.isLoadingCategories
            failed: page.holder.hasError
            count: page.holder.categories.count
            error: page.holder.error
            emptyText: "No categories"
            onRetry: page._load()

            CategoryGrid {
                anchors.fill: parent
                focus: true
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
