import Orv

// The movies tab: the panel's movie categories; choosing one opens its movie grid over the home screen.
CatalogueCategoriesPage {
    holder: VodProvider
    listScreen: "VodListScreen.qml"
}
