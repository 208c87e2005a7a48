import QtQuick
import QtQuick.Controls.Basic
import Orv
import Orv.Core
import Orv.Widgets

// The full-screen player page. Push it with title, url, isLive and subtitles (a list of
// { language, url }); it pops itself on back keys, the back arrow and "Back". A live channel
// opened from a list also gets the list (channels: [{ streamId, name, logo, num, url }]) and its
// place in it (channelIndex): the page then changes channels without closing.
Item {
    id: page

    property string title
    property string url
    property bool isLive: false
    property var subtitles: []
    // For the desktop's media controls: the logo or poster, and a live channel's programme now.
    property string artUrl
    property string programme
    property var channels: []
    property int channelIndex: -1

    readonly property alias controller: playback
    // After each channel change: the channel now playing, by its place in the list the page was
    // opened from (that list's row) and its stream, so that the page below can move to it and
    // leaving the player comes back to the channel last watched.
    signal channelPlayed(int index, var streamId)
    readonly property int _playingIndex: playback.channelIndex
    on_PlayingIndexChanged: if (playback.hasChannels)
        channelPlayed(_playingIndex, playback.playingChannel.streamId) // qmllint disable type
    readonly property string iconFont: "Material Icons"

    PlayerController {
        id: playback
        title: page.title
        url: page.url
        isLive: page.isLive
        subtitles: page.subtitles
        channels: page.channels
        channelIndex: page.channelIndex
        onCloseRequested: page.leave()
        onFocusControlsRequested: {
            if (playback.hasError)
                retryButton.forceActiveFocus();
            else
                playPauseButton.forceActiveFocus();
        }
        onChannelUiChanged: {
            page._askGuide(playback.bannerChannel.streamId); // qmllint disable type
            page._followChannelList();
        }
        onSubtitlePickerRequested: {
            picker.takeSnapshot();
            picker.returnFocus = page.Window.activeFocusItem;
            picker.open();
        }
    }

    // The desktop's media widget and media keys follow this page while it is open.
    MediaSession {
        controller: playback
        artUrl: playback.hasChannels ? (playback.playingChannel.logo || "") : page.artUrl // qmllint disable type
        programme: playback.hasChannels ? (page.scheduleOf(playback.playingChannel.streamId, playback.playingChannel.name).nowTitle || "") : page.programme // qmllint disable type
        window: page.Window.window
    }

    // No screensaver while a video plays.
    ScreenSaverInhibitor {
        active: playback.keepScreenOn
    }

    Component.onCompleted: {
        forceActiveFocus();
        playback.open();
    }
    Component.onDestruction: playback.close()

    // Follows the guide holders, so that schedules read through scheduleOf() refresh when a guide
    // arrives.
    readonly property int guideRevision: {
        try {
            return EpgProvider.revision + GuideProvider.revision;
        } catch (e) {
            return 0;
        }
    }
    function scheduleOf(streamId, name) {
        page.guideRevision;
        return streamId ? playback.scheduleFor(streamId, name || "") : ({});
    }
    // The panel's short guide of a channel, asked for once per channel (the holder keeps it).
    function _askGuide(streamId) {
        if (!streamId)
            return;
        try {
            if (ServerProvider.api)
                EpgProvider.loadEpg(ServerProvider.api, streamId);
        } catch (e) {
        }
    }

    // The overlay's buttons, in the order Left/Right move through them.
    function _buttonRow() {
        const shown = [];
        for (const button of [replayButton, playPauseButton, forwardButton, channelsButton, subtitleButton, aspectButton, backArrow])
            if (button.visible)
                shown.push(button);
        return shown;
    }
    function moveButtonFocus(from, step) {
        const row = _buttonRow();
        const at = row.indexOf(from);
        const next = Math.max(0, Math.min(row.length - 1, at + step));
        if (row[next])
            row[next].forceActiveFocus();
    }
    // When what held the focus goes (the controls hide, the error clears, the list closes), the
    // page takes it back so that the keys keep working.
    readonly property bool _controlsShown: playback.overlayVisible
    readonly property bool _errorShown: playback.hasError
    property bool _listShown: false
    // The controller's own state is read, not _errorShown: both follow one change signal, so the
    // other binding may not have caught up yet.
    on_ControlsShownChanged: if (!_controlsShown && !_listShown && !picker.opened && !playback.hasError)
        page.forceActiveFocus()
    // Retry takes the focus when the error panel shows (see the panel): a button can only take it
    // once it is visible.
    on_ErrorShownChanged: if (!_errorShown && !_listShown && !picker.opened)
        page.forceActiveFocus()
    function _followChannelList() {
        if (playback.channelListVisible === _listShown)
            return;
        _listShown = playback.channelListVisible;
        if (_listShown)
            channelOverlay.open();
        else
            page.forceActiveFocus();
    }

    // Set once the guide opened over this page has played something here: leaving goes back to
    // the guide, at the channel last watched.
    property bool returnsToGuide: false
    // What the guide opened over this page chose: a live channel plays here (true); anything
    // else is for a page of its own (false).
    function playFromGuide(request) {
        if (!request.isLive)
            return false;
        const list = request.channels && request.channelIndex >= 0 ? request.channels : [{
                "streamId": 0,
                "name": request.title,
                "url": request.url
            }];
        if (!playback.playChannelOf(list, request.channels ? request.channelIndex : 0))
            return false;
        page.returnsToGuide = true;
        return true;
    }

    function leave() {
        playback.close();
        const view = page.StackView.view;
        if (!view)
            return;
        if (page.returnsToGuide) {
            const streamId = playback.hasChannels ? playback.playingChannel.streamId : -1; // qmllint disable type
            view.replace(page, "GuideScreen.qml", {
                    "focusStreamId": streamId
                }, StackView.PopTransition);
        } else {
            view.pop();
        }
    }

    function toggleFullScreen() {
        let w = Window.window;
        if (w) {
            if (w.visibility === Window.FullScreen)
                w.showNormal();
            else
                w.showFullScreen();
        }
    }

    focus: true
    // What a screen reader says when the page opens (and whenever the page itself has the focus).
    Accessible.role: Accessible.Pane
    Accessible.name: "Playing " + playback.title
    Accessible.focusable: true
    // F11 is the window's own shortcut; double-click toggles full screen here.
    Keys.onPressed: event => {
        // The full guide takes a live channel's place, at that channel; choosing a programme
        // there plays again, and a back key comes back to the channel.
        // The full guide opens over the player, at the channel playing; a back key comes back to
        // the channel, and what the guide plays plays here (AppNavigator.pushPlayer).
        if ((event.key === Qt.Key_G || event.key === Qt.Key_Guide) && page.isLive && AppNavigator.stack) {
            AppNavigator.pushGuideOver(page, {
                    "focusStreamId": playback.hasChannels ? playback.playingChannel.streamId : -1
                });
            event.accepted = true;
            return;
        }
        event.accepted = playback._handleRemoteKey(event.key, event.isAutoRepeat ? PlayerController.KeyRepeat : PlayerController.KeyDown);
    }
    Keys.onReleased: event => {
        // A held key repeats as release/press pairs: only the real release counts.
        if (event.isAutoRepeat)
            return;
        event.accepted = playback._handleRemoteKey(event.key, PlayerController.KeyUp);
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: playback._toggleControls()
        onDoubleClicked: page.toggleFullScreen()
    }

    // 1. The picture. After a channel change the engine keeps the previous channel's last frame
    // until the next one's first: under an error that picture would belong to another channel.
    MpvVideoItem {
        anchors.fill: parent
        visible: !playback.hasError
        player: playback.player
    }

    // 2. The subtitle line.
    Item {
        visible: playback.subtitleText !== ""
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        // A cue that asks for the top ({\an8}, line:0) hangs below the top bar instead.
        anchors.bottom: playback.subtitleAtTop ? undefined : parent.bottom
        anchors.bottomMargin: playback.showControls ? 120 : 40
        anchors.top: playback.subtitleAtTop ? parent.top : undefined
        anchors.topMargin: playback.showControls ? 88 : 40
        height: subtitleBox.height
        Rectangle {
            id: subtitleBox
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: Math.min(parent.width, subtitleLine.implicitWidth + 28)
            height: subtitleLine.implicitHeight + 12
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.87)
            Text {
                id: subtitleLine
                anchors.centerIn: parent
                width: Math.min(implicitWidth, page.width - 48 - 28)
                text: playback.subtitleText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16
                lineHeight: 1.3
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    // 3. Loading.
    ProgressCircle {
        anchors.centerIn: parent
        visible: playback.showLoadingIndicator
        size: 36
        color: "white"
    }

    // 4. Aspect label.
    Rectangle {
        visible: playback.showAspectLabel
        anchors.centerIn: parent
        width: aspectText.implicitWidth + 32
        height: aspectText.implicitHeight + 16
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.54)
        Text {
            id: aspectText
            anchors.centerIn: parent
            text: playback.aspectLabel
            color: "white"
            font.pixelSize: 16
        }
    }

    // 5. Error panel.
    Rectangle {
        visible: playback.hasError
        onVisibleChanged: if (visible && !page._listShown && !picker.opened)
            retryButton.forceActiveFocus()
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, errorColumn.implicitWidth + 40)
        height: errorColumn.implicitHeight + 40
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.87)
        MouseArea {
            anchors.fill: parent
        } // taps on the panel are the panel's
        Column {
            id: errorColumn
            anchors.centerIn: parent
            width: Math.min(implicitWidth, page.width - 104)
            spacing: 0
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "error_outline"
                font.family: page.iconFont
                font.pixelSize: 40
                color: "#F44336"
            }
            Item {
                width: 1
                height: 12
            }
            Text {
                width: Math.min(implicitWidth, page.width - 104)
                anchors.horizontalCenter: parent.horizontalCenter
                text: playback.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
            }
            Item {
                width: 1
                height: 16
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Button {
                    id: retryButton
                    objectName: "playerRetryButton"
                    onClicked: playback._retry()
                    Accessible.name: "Retry"
                    Keys.onPressed: event => page._panelButtonKey(event, retryButton, backButton)
                    FocusRing {
                        shown: retryButton.activeFocus
                        radius: 4
                    }
                    contentItem: Row {
                        spacing: 6
                        Text {
                            text: "refresh"
                            font.family: page.iconFont
                            font.pixelSize: 18
                            color: "white"
                        }
                        Text {
                            text: "Retry"
                            color: "white"
                            font.pixelSize: 14
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle {
                        radius: 4
                        color: retryButton.down ? "#1976D2" : "#2196F3"
                    }
                }
                Button {
                    id: backButton
                    objectName: "playerErrorBackButton"
                    onClicked: page.leave()
                    Accessible.name: "Back"
                    Keys.onPressed: event => page._panelButtonKey(event, retryButton, backButton)
                    FocusRing {
                        shown: backButton.activeFocus
                        radius: 4
                    }
                    contentItem: Text {
                        text: "Back"
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 14
                    }
                    background: Rectangle {
                        radius: 4
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                    }
                }
            }
        }
    }

    // 6. The overlay: top bar and bottom panel.
    Rectangle {
        id: topBar
        visible: playback.overlayVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: topRow.implicitHeight + 8 + 24
        gradient: Gradient {
            GradientStop {
                position: 0.0
                color: Qt.rgba(0, 0, 0, 0.87)
            }
            GradientStop {
                position: 1.0
                color: "transparent"
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: playback._toggleControls()
        }
        Row {
            id: topRow
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 4
            IconButton {
                id: backArrow
                objectName: "playerBack"
                icon: "arrow_back"
                label: "Back"
                onClicked: page.leave()
            }
            Text {
                width: topRow.width - 48 - 4 - (subtitleButton.visible ? 48 : 0) - 48 - 8
                anchors.verticalCenter: parent.verticalCenter
                text: playback.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16
                font.weight: 600
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            IconButton {
                id: subtitleButton
                objectName: "playerTracks"
                visible: playback.hasTrackChoices
                icon: playback.subtitlesOn ? "closed_caption" : "closed_caption_off"
                color: playback.subtitlesOn ? "#2196F3" : "white"
                label: "Subtitles and audio"
                onClicked: playback._showSubtitlePicker()
            }
            IconButton {
                id: aspectButton
                objectName: "playerAspect"
                icon: "aspect_ratio"
                label: "Aspect ratio: " + playback.aspectLabel
                onClicked: playback._cycleAspect()
            }
        }
    }

    Rectangle {
        id: bottomPanel
        visible: playback.overlayVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bottomColumn.implicitHeight + 24 + 12
        gradient: Gradient {
            GradientStop {
                position: 0.0
                color: "transparent"
            }
            GradientStop {
                position: 1.0
                color: Qt.rgba(0, 0, 0, 0.87)
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: playback._toggleControls()
        }
        Column {
            id: bottomColumn
            x: 16
            y: 24
            width: parent.width - 32
            Row {
                visible: playback.showTimeRow
                width: parent.width
                height: visible ? Math.max(slider.implicitHeight, 20) + 8 : 0
                spacing: 8
                Text {
                    id: positionText
                    anchors.verticalCenter: slider.verticalCenter
                    text: playback._formatDuration(playback.position)
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 12
                }
                Slider {
                    id: slider
                    width: parent.width - positionText.width - durationText.width - 16
                    from: 0
                    to: Math.max(1, playback.duration)
                    value: Math.min(Math.max(playback.position, 0), to)
                    onMoved: playback.seekFromSlider(value)
                    background: Rectangle {
                        x: slider.leftPadding
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: slider.availableWidth
                        height: 3
                        radius: 1.5
                        color: Qt.rgba(1, 1, 1, 0.24)
                        Rectangle {
                            width: slider.visualPosition * parent.width
                            height: parent.height
                            radius: 1.5
                            color: "#3B82F6"
                        }
                    }
                    handle: Rectangle {
                        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                        y: slider.topPadding + slider.availableHeight / 2 - height / 2
                        width: 12
                        height: 12
                        radius: 6
                        color: "white"
                    }
                }
                Text {
                    id: durationText
                    anchors.verticalCenter: slider.verticalCenter
                    text: playback._formatDuration(playback.duration)
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 12
                }
            }
            Item {
                visible: playback.showLiveBadge
                width: parent.width
                height: visible ? liveBadge.height + 8 : 0
                Rectangle {
                    id: liveBadge
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: liveText.implicitWidth + 16
                    height: liveText.implicitHeight + 6
                    radius: 4
                    color: "#F44336"
                    Text {
                        id: liveText
                        anchors.centerIn: parent
                        text: "LIVE"
                        color: "white"
                        font.pixelSize: 11
                        font.weight: 700
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                IconButton {
                    id: replayButton
                    objectName: "playerReplay"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Back 10 seconds"
                    icon: "replay_10"
                    size: 32
                    onClicked: playback._seekRelative(-playback.seekStepMs)
                }
                IconButton {
                    id: playPauseButton
                    objectName: "playerPlayPause"
                    anchors.verticalCenter: parent.verticalCenter
                    label: playback.isPlaying ? "Pause" : "Play"
                    icon: playback.isPlaying ? "pause_circle_filled" : "play_circle_fill"
                    size: 52
                    onClicked: playback._playOrPause()
                }
                IconButton {
                    id: forwardButton
                    objectName: "playerForward"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Forward 10 seconds"
                    icon: "forward_10"
                    size: 32
                    onClicked: playback._seekRelative(playback.seekStepMs)
                }
                IconButton {
                    id: channelsButton
                    objectName: "playerChannels"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: playback.hasChannels
                    label: "Channels"
                    icon: "list"
                    size: 32
                    onClicked: playback.toggleChannelList()
                }
            }
        }
    }

    // 7. The channel banner, above the bottom panel while that shows.
    ChannelBanner {
        id: banner
        objectName: "channelBanner"
        visible: playback.bannerVisible && !playback.channelListVisible
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: playback.overlayVisible ? bottomPanel.height : 24
        width: Math.min(page.width - 24, 820)
        height: implicitHeight
        channel: playback.bannerChannel
        schedule: page.scheduleOf(playback.bannerChannel.streamId, playback.bannerChannel.name) // qmllint disable type
    }

    // 8. The digits typed so far, or why nothing changed.
    Rectangle {
        id: numberBox
        objectName: "numberEntry"
        readonly property bool typing: playback.numberEntry !== ""
        visible: typing || playback.channelMessage !== ""
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: playback.overlayVisible ? topBar.height : 24
        anchors.rightMargin: 24
        width: Math.max(numberText.implicitWidth + 40, typing ? 96 : 0)
        height: numberText.implicitHeight + 20
        radius: 12
        color: "#E6101520"
        border.width: 1
        border.color: "#33FFFFFF"
        Accessible.role: Accessible.StatusBar
        Accessible.name: typing ? "Channel " + playback.numberEntry : playback.channelMessage
        Text {
            id: numberText
            anchors.centerIn: parent
            text: numberBox.typing ? playback.numberEntry : playback.channelMessage
            color: "white"
            font.pixelSize: numberBox.typing ? (page.width < 600 ? 36 : 56) : 18
            font.weight: numberBox.typing ? 700 : 400
        }
    }

    // 9. The channel list.
    ChannelOverlay {
        id: channelOverlay
        objectName: "channelOverlay"
        visible: playback.channelListVisible
        channels: playback.channels
        playingIndex: playback.channelIndex
        scheduleOf: page.scheduleOf
        onChosen: index => playback.switchToChannel(index)
        onDismissed: playback.closeChannelList()
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: Math.min(page.width - 32, 460 * Responsive.of(page.width).textScale)
    }

    // Select presses, Left/Right move between the error panel's two buttons, Up gives the focus
    // back to the page and the back keys leave it, as they do from the page.
    function _panelButtonKey(event, retry, back) {
        if (FocusStyle.isActivateKey(event.key)) {
            if (!event.isAutoRepeat)
                (retry.activeFocus ? retry : back).clicked();
            event.accepted = true;
        } else if (event.key === Qt.Key_Left) {
            retry.forceActiveFocus();
            event.accepted = true;
        } else if (event.key === Qt.Key_Right) {
            back.forceActiveFocus();
            event.accepted = true;
        } else if (event.key === Qt.Key_Up) {
            page.forceActiveFocus();
            event.accepted = true;
        } else if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            page.leave();
            event.accepted = true;
        } else if (event.key === Qt.Key_Down) {
            event.accepted = true;
        }
    }

    // The subtitle picker sheet.
    Popup {
        id: picker
        objectName: "trackPicker"
        parent: page
        modal: true
        focus: true
        x: 0
        width: page.width
        y: page.height - implicitHeight
        padding: 0
        background: Rectangle {
            color: "#F0101520"
            radius: 16
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 16
                color: parent.color
            }
        }
        // The marks show the selection as it was when the sheet opened.
        property int shownIndex: -1
        property var shownAudio: []
        property var shownEmbedded: []
        property bool shownOff: true
        // Where the focus goes back to when the sheet closes.
        property Item returnFocus: null
        // The entries in the order they are shown, hidden sections left out.
        function entries() {
            const found = [];
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i];
                    if (!child.visible)
                        continue;
                    if (child.isPickerEntry === true)
                        found.push(child);
                    else
                        walk(child);
                }
            };
            walk(sheetColumn);
            return found;
        }
        function moveFocus(from, step) {
            const all = entries();
            const next = all[Math.max(0, Math.min(all.length - 1, all.indexOf(from) + step))];
            if (next)
                next.forceActiveFocus();
        }
        // Keeps the focused entry inside the scrolled list.
        function reveal(entry) {
            const top = entry.mapToItem(sheetColumn, 0, 0).y;
            if (top < sheetFlick.contentY)
                sheetFlick.contentY = top;
            else if (top + entry.height > sheetFlick.contentY + sheetFlick.height)
                sheetFlick.contentY = top + entry.height - sheetFlick.height;
        }
        // The focus starts on the subtitle choice in effect (the first entry when none is marked).
        onOpened: {
            const all = entries();
            let start = all.find(entry => entry.marked && entry.section === "subtitles");
            (start || all[0] || sheetFlick).forceActiveFocus();
        }
        onClosed: {
            const back = returnFocus;
            returnFocus = null;
            if (back && back.visible && !playback.hasError)
                back.forceActiveFocus();
            else if (playback.hasError)
                retryButton.forceActiveFocus();
            else
                page.forceActiveFocus();
        }        // Taken before the sheet opens, so that it opens at the height of its entries.
        function takeSnapshot() {
            shownIndex = playback.subtitleIndex;
            shownAudio = playback.audioTracks;
            shownEmbedded = playback.embeddedSubtitles;
            shownOff = !playback.subtitlesOn;
        }
        // A film with many tracks gives a long list: the sheet stops short of the top and scrolls.
        contentItem: Flickable {
            id: sheetFlick
            implicitHeight: Math.min(sheetColumn.implicitHeight, page.height - 48)
            contentHeight: sheetColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: sheetColumn
                width: picker.width
                Item {
                    width: 1
                    height: 10
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 4
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.24)
                }
                Item {
                    width: 1
                    height: 6
                }
                // The file's own audio tracks, when there is a choice.
                Column {
                    width: parent.width
                    visible: picker.shownAudio.length > 1
                    SheetHeading {
                        text: "Audio"
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.1)
                    }
                    Repeater {
                        model: picker.shownAudio
                        delegate: PickerEntry {
                            required property var modelData
                            section: "audio"
                            label: modelData.label
                            marked: modelData.selected
                            onChosen: playback.selectAudioTrack(modelData.id)
                        }
                    }
                }
                SheetHeading {
                    text: "Subtitles"
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
                PickerEntry {
                    section: "subtitles"
                    label: "Off"
                    marked: picker.shownOff
                    onChosen: playback.switchSubtitlesOff()
                }
                // The file's own subtitle tracks, then the panel's.
                Repeater {
                    model: picker.shownEmbedded
                    delegate: PickerEntry {
                        required property var modelData
                        section: "subtitles"
                        label: modelData.label
                        marked: modelData.selected
                        onChosen: playback.selectEmbeddedSubtitle(modelData.id)
                    }
                }
                Repeater {
                    model: playback.subtitleLanguages
                    delegate: PickerEntry {
                        required property var modelData
                        required property int index
                        section: "subtitles"
                        label: modelData
                        marked: picker.shownIndex === index
                        onChosen: playback._loadSubtitle(index)
                    }
                }
                Item {
                    width: 1
                    height: 8
                }
            }
        }
    }

    component SheetHeading: Text {
        padding: 12
        color: "white"
        font.pixelSize: 16
        font.weight: 600
    }

    // One entry of the picker: a radio mark and its label. Choosing closes the sheet first.
    component PickerEntry: ItemDelegate {
        id: entry
        readonly property bool isPickerEntry: true
        property string section
        property string label
        property bool marked
        signal chosen
        objectName: "trackEntry"
        width: picker.width
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: marked
        onClicked: {
            picker.close();
            entry.chosen();
        }
        onActiveFocusChanged: if (activeFocus)
            picker.reveal(entry)
        // Up, Down move; Select picks; the back keys close the sheet only; nothing reaches the
        // player underneath.
        Keys.onPressed: event => {
            if (FocusStyle.isActivateKey(event.key)) {
                if (!event.isAutoRepeat)
                    entry.clicked();
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                picker.moveFocus(entry, event.key === Qt.Key_Up ? -1 : 1);
            } else if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.key === Qt.Key_Backspace) {
                picker.close();
            }
            event.accepted = true;
        }
        FocusRing {
            shown: entry.activeFocus
            radius: 0
            outset: -2
        }
        contentItem: Row {
            spacing: 16
            Text {
                text: entry.marked ? "radio_button_checked" : "radio_button_off"
                color: entry.marked ? "#2196F3" : "#9E9E9E"
                font.family: page.iconFont
                font.pixelSize: 20
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.label
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
            }
        }
        background: Rectangle {
            color: entry.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
    }

    // An overlay button. Focused (Down from the page, then Left/Right), Select presses it; Up and
    // the back keys return the focus to the page and the overlay stays.
    component IconButton: Item {
        id: iconButton
        property string icon
        property int size: 24
        property color color: "white"
        // What the button does, for screen readers.
        property string label
        signal clicked
        implicitWidth: size + 24
        implicitHeight: size + 24
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: iconButton.clicked()
        Keys.onPressed: event => {
            if (FocusStyle.isActivateKey(event.key)) {
                if (!event.isAutoRepeat)
                    iconButton.clicked();
                playback._resetHideTimer();
                event.accepted = true;
            } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                page.moveButtonFocus(iconButton, event.key === Qt.Key_Left ? -1 : 1);
                playback._resetHideTimer();
                event.accepted = true;
            } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                page.forceActiveFocus();
                event.accepted = true;
            } else if (event.key === Qt.Key_Down) {
                event.accepted = true;
            }
        }
        Text {
            anchors.centerIn: parent
            text: parent.icon
            font.family: page.iconFont
            font.pixelSize: parent.size
            color: parent.color
        }
        FocusRing {
            shown: iconButton.activeFocus
            radius: iconButton.width / 2
            outset: 0
        }
        MouseArea {
            anchors.fill: parent
            onClicked: parent.clicked()
        }
    }
}
