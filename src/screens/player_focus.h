#pragma once

#include <string>
#include <vector>

// Where the focus goes on the player page: the order of the controls' buttons, and who takes
// the focus when what held it goes (so that no key press leaves the page without a focused item).

// What the page shows that decides it.
struct PlayerFocusState {
    bool controlsShown = false; // the controls' buttons (no error)
    bool errorShown = false;
    bool listShown = false;    // the channel list holds the focus while it shows
    bool pickerOpen = false;   // the track picker holds it while it is open
    bool previousShown = true; // what had the focus before the picker opened still shows
};

enum class PlayerFocusEvent {
    controlsHidden,
    errorShown,
    errorCleared,
    listClosed,
    pickerClosed,
    intoControls
};

enum class PlayerFocusTarget {
    keep,      // the focus stays where it is
    page,      // the page itself: the player's keys
    retry,     // the error panel's Retry
    playPause, // the controls' play/pause button
    previous,  // what had it before the picker opened
};

PlayerFocusTarget playerFocusAfter(PlayerFocusEvent event, const PlayerFocusState& state);

// The controls' buttons in the order Left/Right move through them, those not shown left out.
std::vector<std::string> playerButtons(bool hasChannels, bool hasTrackChoices);
// The button `step` places from `from` among `buttons`, held at both ends ("" when `from` is none
// of them).
std::string playerButtonBeside(const std::vector<std::string>& buttons, const std::string& from, int step);
