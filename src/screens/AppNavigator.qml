pragma Singleton
import QtQuick
import QtQuick.Controls.Basic

// The application's navigation stack (set by PlayerApp). Pages pushed here cover the whole
// screen, tab bars included; Escape and the back keys pop them.
QtObject {
    property StackView stack: null

    function push(page, properties) {
        if (!stack)
            return null;
        return stack.push(page, properties || {});
    }
    // The guide opened over a player page, and that player: what the guide plays goes there.
    property Item _guide: null
    property Item _guidePlayer: null
    function pushGuideOver(player, properties) {
        const guide = push("GuideScreen.qml", properties);
        _guide = guide;
        _guidePlayer = guide ? player : null;
        return guide;
    }
    // The player page; `onChannelPlayed(index, streamId)`, when given, hears each channel it plays
    // (PlayerScreen.channelPlayed), so that the page below can follow it. From a guide opened over
    // a player, the guide closes and that player plays the channel (or a new player takes its
    // place for a past programme); leaving it then comes back to the guide.
    function pushPlayer(properties, onChannelPlayed) {
        if (stack && _guide && _guidePlayer && stack.currentItem === _guide) {
            const under = _guidePlayer;
            _guide = null;
            _guidePlayer = null;
            if (under.playFromGuide(properties)) {
                stack.pop(under);
                return under;
            }
            return stack.replace(under, "PlayerScreen.qml", Object.assign({}, properties, {
                        "returnsToGuide": true
                    }));
        }
        const player = push("PlayerScreen.qml", properties);
        if (player && onChannelPlayed)
            player.channelPlayed.connect(onChannelPlayed);
        return player;
    }
    function pop() {
        if (stack && stack.depth > 1)
            stack.pop();
    }
    function canPop() {
        return stack !== null && stack.depth > 1;
    }
    function popToRoot() {
        if (stack && stack.depth > 1)
            stack.pop(null);
    }
}
