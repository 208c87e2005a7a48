import Orv

// The series tab: the panel's series categories; choosing one opens its series grid over the home screen.
CatalogueCategoriesPage {
    holder: SeriesProvider
    listScreen: "SeriesListScreen.qml"
}
