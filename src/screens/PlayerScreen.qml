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
        // The full guide opens over the player, at the channel playing; a back key comes back to
        // the channel, and what the guide plays plays here (AppNavigator.pushPlayer).
        guideAvailable: AppNavigator.stack !== null
        onGuideRequested: page._openGuide()
        onCloseRequested: page.leave()
        onFocusControlsRequested: page._applyFocus(playback.focusAfter(PlayerController.IntoControls, page._listShown, picker.opened))
        onChannelUiChanged: page._followChannelList()
        onSubtitlePickerRequested: {
            // The marks show the selection as it is when the sheet opens.
            picker.choices = playback.trackChoices;
            picker.initialIndex = playback.initialTrackChoice;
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
    // The controls' buttons by the names the controller orders them by (controlButtons).
    function _button(name) {
        return ({
                "tracks": subtitleButton,
                "aspect": aspectButton,
                "back": backArrow
            })[name] || bottomPanel.button(name);
    }
    function moveButtonFocus(from, step) {
        const next = _button(playback.buttonBeside(from, step));
        if (next)
            next.forceActiveFocus();
    }
    // Who takes the focus when what held it goes (the controller's rule), so that the keys keep
    // working: the page, Retry, the play button, or what had it before the picker opened.
    function _applyFocus(target, previous) {
        switch (target) {
        case PlayerController.PageFocus:
            page.forceActiveFocus();
            break;
        case PlayerController.RetryFocus:
            errorPanel.focusRetry();
            break;
        case PlayerController.PlayPauseFocus:
            bottomPanel.button("playPause").forceActiveFocus();
            break;
        case PlayerController.PreviousFocus:
            if (previous)
                previous.forceActiveFocus();
            break;
        }
    }
    readonly property bool _controlsShown: playback.overlayVisible
    readonly property bool _errorShown: playback.hasError
    property bool _listShown: false
    on_ControlsShownChanged: if (!_controlsShown)
        _applyFocus(playback.focusAfter(PlayerController.ControlsHidden, _listShown, picker.opened))
    // Retry takes the focus when the error panel shows (see the panel): a button can only take it
    // once it is visible.
    on_ErrorShownChanged: if (!_errorShown)
        _applyFocus(playback.focusAfter(PlayerController.ErrorCleared, _listShown, picker.opened))
    function _followChannelList() {
        if (playback.channelListVisible === _listShown)
            return;
        _listShown = playback.channelListVisible;
        if (_listShown)
            channelOverlay.open();
        else
            _applyFocus(playback.focusAfter(PlayerController.ListClosed, false, picker.opened));
    }

    // Set once the guide opened over this page has played something here: leaving goes back to
    // the guide, at the channel last watched.
    property alias returnsToGuide: playback.returnsToGuide
    // What the guide opened over this page chose: a live channel plays here (true); anything
    // else is for a page of its own (false).
    function playFromGuide(request) {
        return playback.playFromGuide(request);
    }

    function leave() {
        playback.close();
        const view = page.StackView.view;
        if (!view)
            return;
        if (playback.returnsToGuide) {
            const streamId = playback.hasChannels ? playback.playingChannel.streamId : -1; // qmllint disable type
            view.replace(page, "GuideScreen.qml", {
                    "focusStreamId": streamId
                }, StackView.PopTransition);
        } else {
            view.pop();
        }
    }

    function _openGuide() {
        const streamId = playback.hasChannels ? playback.playingChannel.streamId : -1; // qmllint disable type
        AppNavigator.pushGuideOver(page, {
                "focusStreamId": streamId
            });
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
    PlayerErrorPanel {
        id: errorPanel
        visible: playback.hasError
        onVisibleChanged: if (visible)
            page._applyFocus(playback.focusAfter(PlayerController.ErrorShown, page._listShown, picker.opened))
        anchors.centerIn: parent
        maximumWidth: parent.width - 64
        text: playback.error
        onRetry: playback._retry()
        onBack: page.leave()
        onReleased: page.forceActiveFocus()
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
                onStepped: step => page.moveButtonFocus("back", step)
                onReleased: page.forceActiveFocus()
                onKeyUsed: playback._resetHideTimer()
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
                onStepped: step => page.moveButtonFocus("tracks", step)
                onReleased: page.forceActiveFocus()
                onKeyUsed: playback._resetHideTimer()
                objectName: "playerTracks"
                visible: playback.hasTrackChoices
                icon: playback.subtitlesOn ? "closed_caption" : "closed_caption_off"
                color: playback.subtitlesOn ? "#2196F3" : "white"
                label: "Subtitles and audio"
                onClicked: playback._showSubtitlePicker()
            }
            IconButton {
                id: aspectButton
                onStepped: step => page.moveButtonFocus("aspect", step)
                onReleased: page.forceActiveFocus()
                onKeyUsed: playback._resetHideTimer()
                objectName: "playerAspect"
                icon: "aspect_ratio"
                label: "Aspect ratio: " + playback.aspectLabel
                onClicked: playback._cycleAspect()
            }
        }
    }

    PlayerControlsBar {
        id: bottomPanel
        visible: playback.overlayVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        position: playback.position
        duration: playback.duration
        positionText: playback._formatDuration(playback.position)
        durationText: playback._formatDuration(playback.duration)
        showTimeRow: playback.showTimeRow
        showLive: playback.showLiveBadge
        isPlaying: playback.isPlaying
        showChannels: playback.hasChannels
        onTapped: playback._toggleControls()
        onSeekTo: positionMs => playback.seekFromSlider(positionMs)
        onReplay: playback._seekRelative(-playback.seekStepMs)
        onPlayPause: playback._playOrPause()
        onForward: playback._seekRelative(playback.seekStepMs)
        onChannels: playback.toggleChannelList()
        onStepped: (name, step) => page.moveButtonFocus(name, step)
        onReleased: page.forceActiveFocus()
        onKeyUsed: playback._resetHideTimer()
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

    // The audio and subtitle sheet; what it chooses is switched at once.
    TrackPicker {
        id: picker
        parent: page
        // Where the focus goes back to when the sheet closes.
        property Item returnFocus: null
        onChosen: choice => playback.chooseTrack(choice)
        onClosed: {
            const back = returnFocus;
            returnFocus = null;
            page._applyFocus(playback.focusAfter(PlayerController.PickerClosed, false, false, back !== null && back.visible), back);
        }
    }
}
