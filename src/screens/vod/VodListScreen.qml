import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The movies of one category as a grid of poster cards. Choosing a movie asks the panel for its
// subtitle tracks first, then plays it (unless the page was closed meanwhile).
FocusScope {
    id: page

    property string categoryId
    property string categoryName

    readonly property var movies: VodProvider.vodModel(categoryId)

    // The poster of the film being opened, for the desktop's media controls.
    property var _media: ({})

    function _playVod(poster, streamId, name, extension) {
        _media = {
            "artUrl": poster || ""
        };
        actions.playVod(ServerProvider.api, streamId, name, extension);
    }

    function _load() {
        const api = ServerProvider.api;
        if (api)
            VodProvider.loadVod(api, categoryId);
    }

    Component.onCompleted: Later.call(_load)
    Component.onDestruction: actions.shown = false
    StackView.onRemoved: actions.shown = false

    PageActions {
        id: actions
        onPlayerRequested: function (args) {
            AppNavigator.push("PlayerScreen.qml", Object.assign(args, page._media));
        }
    }

    GlassScaffold {
        anchors.fill: parent
        extendBodyBehindAppBar: true
        appBar: GlassAppBar {
            title: page.categoryName
            showBack: AppNavigator.canPop()
            onBackRequested: AppNavigator.pop()
        }
        body: LoadStates {
            focus: true
            loading: VodProvider.isLoadingVod
            failed: VodProvider.hasError
            count: page.movies ? page.movies.count : 0
            error: VodProvider.error
            emptyText: "No movies"
            onRetry: page._load()

            PosterGrid {
                id: posters
                anchors.fill: parent
                anchors.topMargin: 56
                focus: true
                model: page.movies
                columns: metrics.vodGridColumns
                // A focus scope, so that the card inside keeps the focus the grid gives its current cell.
                delegate: FocusScope {
                    id: cell
                    focus: cell.GridView.isCurrentItem
                    required property int index
                    required property var streamId
                    required property string name
                    required property string streamIcon
                    required property string containerExtension
                    required property var rating
                    width: posters.cellWidth
                    height: posters.cellHeight

                    VodCard {
                        objectName: "posterCard" + cell.index
                        width: parent.width - posters.gap
                        height: parent.height - posters.gap
                        focus: true
                        title: cell.name
                        imageUrl: cell.streamIcon
                        rating: cell.rating
                        streamId: cell.streamId
                        containerExtension: cell.containerExtension
                        onTap: page._playVod(cell.streamIcon, cell.streamId, cell.name, cell.containerExtension)
                    }
                }
            }
        }
    }
}
