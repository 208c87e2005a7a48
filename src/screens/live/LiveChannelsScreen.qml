import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The channels of one live category. A tap plays the channel; a long press opens its guide,
// from which past programmes of archived channels replay.
FocusScope {
    id: page

    property string categoryId
    property string categoryName

    readonly property var channels: LiveProvider.channelsModel(categoryId)

    function _load() {
        const api = ServerProvider.api;
        if (api)
            LiveProvider.loadChannels(api, categoryId);
    }
    // The logo and programme now of the channel being opened, for the desktop's media controls.
    property var _media: ({})

    function _play(channel) {
        const now = EpgProvider.nowPlayingInfo(channel.streamId);
        _media = {
            "artUrl": channel.streamIcon || "",
            "programme": now ? now.title : ""
        };
        actions.playChannelIn(ServerProvider.api, page.channels, channel.streamId, ConfigProvider.liveStreamExtension || "ts");
    }
    function _openEpgSheet(channel) {
        const api = ServerProvider.api;
        if (!api)
            return;
        EpgProvider.fetchFullEpg(api, channel.streamId, channel.epgChannelId || "", channel.name || "");
        if (!actions.shown)
            return;
        sheet.show(channel, channel.tvArchive ? function (program) {
                sheet.close();
                page._media = {
                    "artUrl": channel.streamIcon || ""
                };
                actions.replay(api, channel.streamId, channel.name, program);
            } : null);
    }

    Component.onCompleted: Later.call(_load)
    Component.onDestruction: {
        actions.shown = false;
    }
    StackView.onRemoved: actions.shown = false

    // The player changed channel: its row becomes the current one (unless the list has changed
    // meanwhile).
    function _followPlayer(index, streamId) {
        if (index < 0 || index >= list.count || Number(page.channels.get(index).streamId) !== Number(streamId))
            return;
        list.currentIndex = index;
        list.positionViewAtIndex(index, ListView.Contain);
    }

    PageActions {
        id: actions
        onPlayerRequested: function (args) {
            AppNavigator.pushPlayer(Object.assign(args, page._media), page._followPlayer);
        }
    }

    EpgSheet {
        id: sheet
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
            loading: LiveProvider.isLoadingChannels
            failed: LiveProvider.hasError
            count: page.channels ? page.channels.count : 0
            error: LiveProvider.error
            emptyText: "No channels"
            onRetry: page._load()

            ListView {
                id: list
                objectName: "channelList"
                anchors.fill: parent
                anchors.topMargin: 56
                focus: true
                clip: true
                model: page.channels
                cacheBuffer: 200
                keyNavigationEnabled: true
                // A model that fills after a reset leaves no current item; the first one takes the focus.
                onCountChanged: if (currentIndex < 0 && count > 0)
                    currentIndex = 0
                boundsBehavior: Flickable.StopAtBounds
                bottomMargin: 24
                ScrollBar.vertical: ScrollBar {
                }
                // A focus scope, so that the row inside keeps the focus the list gives its
                // current delegate.
                delegate: FocusScope {
                    id: rowItem
                    required property int index
                    required property var streamId
                    required property string name
                    required property string streamIcon
                    required property var num
                    required property bool tvArchive
                    required property string epgChannelId
                    readonly property var channel: ({
                            "streamId": streamId,
                            "name": name,
                            "streamIcon": streamIcon,
                            "num": num,
                            "tvArchive": tvArchive,
                            "epgChannelId": epgChannelId
                        })
                    width: ListView.view.width
                    height: rowColumn.height
                    focus: ListView.isCurrentItem

                    Column {
                        id: rowColumn
                        width: parent.width

                        ChannelTile {
                            objectName: "channelRow" + rowItem.index
                            width: parent.width
                            height: implicitHeight
                            focus: true
                            channel: rowItem.channel
                            onTapped: page._play(rowItem.channel)
                            onLongPressed: page._openEpgSheet(rowItem.channel)
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: "#424242"
                            visible: rowItem.index < list.count - 1
                        }
                    }
                }
            }
        }
    }
}
