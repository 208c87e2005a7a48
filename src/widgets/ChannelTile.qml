import QtQuick
import Orv.Core

// One row of a live channel list: logo, name, the programme now showing with its progress (or the
// channel number), archive mark, a favourite heart that toggles on its own and a play symbol.
// The row asks for its channel's short guide once, right after it is first drawn.
TVFocusable {
    id: tile

    // {streamId, name, streamIcon, num, tvArchive, epgChannelId}
    property var channel: ({})
    signal tapped
    signal longPressed

    readonly property var metrics: Responsive.of(Window.width)
    readonly property var nowPlaying: {
        EpgProvider.revision;
        return EpgProvider.nowPlayingInfo(channel.streamId);
    }
    readonly property bool isFavorite: {
        FavoritesProvider.items;
        return FavoritesProvider.isFavorite(channel.streamId, 0);
    }
    property bool _epgAsked: false

    function _loadEpg() {
        if (_epgAsked)
            return;
        _epgAsked = true;
        const api = ServerProvider.api;
        if (api)
            EpgProvider.loadEpg(api, channel.streamId, channel.epgChannelId || "", channel.name || "");
    }
    function _toggleFavorite() {
        FavoritesProvider.toggle({
                "id": channel.streamId,
                "name": channel.name,
                "imageUrl": channel.streamIcon,
                "type": 0
            });
    }

    Component.onCompleted: Later.call(_loadEpg)
    onSelect: tapped()
    // A long press of Select, or the remote's info, menu and guide keys, open the channel's guide.
    holdEnabled: true
    onHeld: longPressed()
    favouriteEnabled: true
    onFavouriteKey: _toggleFavorite()
    ringRadius: 8
    ringOutset: -4
    focusScale: 1
    Accessible.name: (channel.name || "") + (nowPlaying ? ", now: " + nowPlaying.title : "")

    implicitHeight: content.implicitHeight + 2 * metrics.channelTileVerticalPadding

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: tile.focused && FocusStyle.keysInUse ? "#15FFFFFF" : (touch.pressed ? "#10FFFFFF" : "transparent")
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: tile.tapped()
        onPressAndHold: tile.longPressed()
    }

    Row {
        id: content
        x: tile.metrics.contentPadding
        width: parent.width - 2 * tile.metrics.contentPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Item {
            id: logo
            width: tile.metrics.channelIconSize
            height: width
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "#424242"
                visible: image.status !== Image.Ready
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "tv"
                    size: 24
                    color: "#9E9E9E"
                }
            }
            Image {
                id: image
                anchors.fill: parent
                source: tile.channel.streamIcon || ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: true
                sourceSize.width: width * 2
                visible: status === Image.Ready
            }
        }

        Item {
            width: 12
            height: 1
        }

        Column {
            id: texts
            width: content.width - logo.width - 12 - 8 - trailing.width
            anchors.verticalCenter: parent.verticalCenter

            Text {
                width: parent.width
                text: tile.channel.name || ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: tile.metrics.channelNameSize * tile.metrics.textScale
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                visible: !!tile.nowPlaying
                width: 1
                height: 3
            }
            Text {
                objectName: "nowPlayingTitle"
                visible: !!tile.nowPlaying
                width: parent.width
                text: tile.nowPlaying ? tile.nowPlaying.title : ""
                textFormat: Text.PlainText
                color: "#3B82F6"
                font.pixelSize: 11 * tile.metrics.textScale
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                visible: !!tile.nowPlaying
                width: 1
                height: 3
            }
            EpgProgressBar {
                visible: !!tile.nowPlaying
                width: parent.width
                progress: tile.nowPlaying ? tile.nowPlaying.progress : 0
            }
            Item {
                visible: !tile.nowPlaying && tile.channel.num > 0
                width: 1
                height: 2
            }
            Text {
                visible: !tile.nowPlaying && tile.channel.num > 0
                text: "Ch. " + tile.channel.num
                textFormat: Text.PlainText
                color: "#9E9E9E"
                font.pixelSize: 12 * tile.metrics.textScale
            }
        }

        Item {
            width: 8
            height: 1
        }

        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter

            MaterialIcon {
                visible: !!tile.channel.tvArchive
                anchors.verticalCenter: parent.verticalCenter
                name: "history"
                size: 18
                color: "#FFA726"
            }
            Item {
                visible: !!tile.channel.tvArchive
                width: 4
                height: 1
            }
            MaterialIcon {
                id: heart
                objectName: "favoriteHeart"
                anchors.verticalCenter: parent.verticalCenter
                name: tile.isFavorite ? "favorite" : "favorite_border"
                size: 20
                color: tile.isFavorite ? "#F44336" : "#757575"
                // Its own tap target: toggles without playing the channel.
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: tile._toggleFavorite()
                }
            }
            Item {
                width: 6
                height: 1
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "play_circle_outline"
                size: 28
                color: "#2196F3"
            }
        }
    }
}
