import Orv
import Orv.Core
import Orv.Widgets

// The movies tab: the panel's movie categories; choosing one opens its movie grid over the home screen.
CatalogueCategoriesPage {
    holder: VodProvider
    listScreen: "VodListScreen.qml"
}
