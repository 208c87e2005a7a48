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
    // The player page; `onChannelPlayed(index, streamId)`, when given, hears each channel it plays
    // (PlayerScreen.channelPlayed), so that the page below can follow it.
    function pushPlayer(properties, onChannelPlayed) {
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
