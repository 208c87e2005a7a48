import Orv
import Orv.Core
import Orv.Widgets

// The series tab: the panel's series categories; choosing one opens its series grid over the home screen.
CatalogueCategoriesPage {
    holder: SeriesProvider
    listScreen: "SeriesListScreen.qml"
}
