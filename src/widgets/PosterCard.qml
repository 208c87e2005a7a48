import QtQuick
import Qt5Compat.GraphicalEffects
import Orv.Core

// The design shared by VodCard and SeriesCard: poster filling the upper part (or a placeholder),
// a rating badge at the top right when the panel gives a real rating, a favourite heart at the top
// left that toggles on its own, and the title below. `kind` is 1 for a movie, 2 for a series (the
// favourites' stored kinds).
TVFocusable {
    id: card

    property string title
    property string imageUrl
    property var rating
    property int kind: 1
    property var favoriteId: 0
    property string containerExtension
    signal tap

    readonly property var metrics: Responsive.of(Window.width)
    readonly property real radius: metrics.cardBorderRadius
    readonly property bool isFavorite: {
        FavoritesProvider.items;
        return FavoritesProvider.isFavorite(favoriteId, kind);
    }

    onSelect: card.tap()
    favouriteEnabled: true
    onFavouriteKey: _toggleFavorite()

    function _toggleFavorite() {
        const item = {
            "id": favoriteId,
            "name": title,
            "imageUrl": imageUrl,
            "type": kind
        };
        if (kind === 1)
            item.extension = containerExtension;
        FavoritesProvider.toggle(item);
    }

    // The ring goes round the poster, not the title under it.
    showRing: false
    Accessible.name: title

    Item {
        id: imageArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: parent.height - 6 - titleText.height

        Rectangle {
            id: placeholder
            anchors.fill: parent
            radius: card.radius
            color: "#424242"
            visible: poster.status !== Image.Ready
            MaterialIcon {
                anchors.centerIn: parent
                name: card.kind === 2 ? "video_collection" : "movie"
                size: 40
                color: "#9E9E9E"
            }
        }
        Image {
            id: poster
            anchors.fill: parent
            source: card.imageUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            sourceSize.width: width * 2
            visible: false
        }
        // The poster clipped to the rounded corners.
        Rectangle {
            id: mask
            anchors.fill: parent
            radius: card.radius
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            visible: poster.status === Image.Ready
            source: poster
            maskSource: mask
        }

        Rectangle {
            visible: DisplayRules.posterShowsRating(card.rating)
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            width: ratingRow.implicitWidth + 12
            height: ratingRow.implicitHeight + 4
            radius: 6
            color: "#80000000"
            border.width: 0.5
            border.color: "#30FFFFFF"
            Row {
                id: ratingRow
                anchors.centerIn: parent
                spacing: 2
                MaterialIcon {
                    name: "star"
                    size: 12
                    color: "#FFC107"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.rating === undefined || card.rating === null ? "" : String(card.rating)
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 11
                }
            }
        }

        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 6
            width: card.metrics.favoriteIconSize + 8
            height: width
            radius: 12
            color: "#80000000"
            MaterialIcon {
                anchors.centerIn: parent
                name: card.isFavorite ? "favorite" : "favorite_border"
                size: card.metrics.favoriteIconSize
                color: card.isFavorite ? "#F44336" : "#B3FFFFFF"
            }
            // Its own tap target: toggles without opening the card.
            MouseArea {
                anchors.fill: parent
                onClicked: card._toggleFavorite()
            }
        }

        FocusRing {
            shown: card.focused
            radius: card.radius
        }
    }

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        text: card.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: card.metrics.vodTitleSize
        font.weight: Font.Medium
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
    }
}
