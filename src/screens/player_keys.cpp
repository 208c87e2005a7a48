#include "screens/player_keys.h"

#include <Qt>

namespace {

// +1 for the channel-up keys, -1 for channel down, 0 for any other key.
int channelStep(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
    case Qt::Key_Plus:
        return 1;
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
    case Qt::Key_Minus:
        return -1;
    default:
        return 0;
    }
}

} // namespace

PlayerKeyAction playerKeyAction(int key, PlayerKeyKind kind, const PlayerKeyState& state) {
    using A = PlayerAction;
    // A held channel key moves the banner with every repeat; its release loads the channel.
    if (const int step = channelStep(key); step != 0 && state.hasChannels)
        return kind == PlayerKeyKind::up ? PlayerKeyAction{A::commitChannel}
                                         : PlayerKeyAction{A::channelStep, step};
    // Holding any other key does not repeat its action.
    if (kind != PlayerKeyKind::down)
        return {};
    switch (key) {
    case Qt::Key_Left:
        return {A::seek, -1};
    case Qt::Key_Right:
        return {A::seek, 1};
    case Qt::Key_Select: // also game-pad A, which the window turns into Select
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return {A::playOrPause};
    case Qt::Key_Down:
        // With the controls (or the error panel) on screen, Down goes into their buttons.
        if (state.overlayVisible)
            return {A::focusControls};
        return {state.hasError ? A::toggleControlsAndFocus : A::toggleControls};
    case Qt::Key_Up:
        return {A::toggleControls};
    case Qt::Key_Back: // the remote's back key and the browser-back key
    case Qt::Key_Escape:
        return {A::leave};
    case Qt::Key_I:
    case Qt::Key_Info:
        return {A::showInfo};
    case Qt::Key_Z:
    case Qt::Key_Zoom:
        return {A::cycleAspect};
    case Qt::Key_S:
    case Qt::Key_Subtitle:
    case Qt::Key_AudioCycleTrack:
        return state.hasTrackChoices ? PlayerKeyAction{A::openTrackPicker} : PlayerKeyAction{};
    case Qt::Key_G:
    case Qt::Key_Guide:
        // The full guide opens over a live channel, at that channel.
        return state.isLive && state.guideAvailable ? PlayerKeyAction{A::openGuide} : PlayerKeyAction{};
    default:
        break;
    }
    if (!state.hasChannels)
        return {};
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return {A::digit, key - Qt::Key_0};
    switch (key) {
    case Qt::Key_P:
        return {A::previousChannel};
    case Qt::Key_L:
    case Qt::Key_Menu:
        return {A::toggleChannelList};
    default:
        return {};
    }
}
