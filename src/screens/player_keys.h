#pragma once

// The player page's key map: what a key does, given what the page shows. A pure decision; the
// page carries the action out.

enum class PlayerKeyKind { down, repeat, up };

// What the page shows when the key arrives.
struct PlayerKeyState {
    bool isLive = false;
    // A live stream opened from a list: the channel keys, digits, P and L work.
    bool hasChannels = false;
    // The top bar and bottom panel show (controls on, no error).
    bool overlayVisible = false;
    bool hasError = false;
    // The track picker has something to offer.
    bool hasTrackChoices = false;
    // A full guide can be opened over the page.
    bool guideAvailable = false;
};

enum class PlayerAction {
    none, // not the page's key: it passes on to the enclosing handlers
    channelStep,
    commitChannel,
    seek,
    playOrPause,
    focusControls,          // into the buttons of the controls (they stay 8 s more)
    toggleControls,         // show or hide the controls
    toggleControlsAndFocus, // show them and focus the error panel's buttons
    leave,
    showInfo,
    cycleAspect,
    openTrackPicker,
    digit,
    previousChannel,
    toggleChannelList,
    openGuide,
};

struct PlayerKeyAction {
    PlayerAction action = PlayerAction::none;
    // channelStep: +1 or -1; seek: +1 forward, -1 back; digit: 0..9.
    int value = 0;
    bool handled() const { return action != PlayerAction::none; }
    bool operator==(const PlayerKeyAction&) const = default;
};

// `key` is a Qt::Key value.
PlayerKeyAction playerKeyAction(int key, PlayerKeyKind kind, const PlayerKeyState& state);
