import Orv
import Orv.Core
import Orv.Widgets

// The live TV tab: the panel's live categories; choosing one opens its channel list over the home screen.
CatalogueCategoriesPage {
    holder: LiveProvider
    listScreen: "LiveChannelsScreen.qml"
}
