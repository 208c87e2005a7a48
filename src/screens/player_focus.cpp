/*
 * Pure decisions about keyboard focus on the player page, with no state kept between calls. One
 * function maps an event and a snapshot of the page to the item that takes the focus; the other
 * two build the controls' button row and step along it by name.
 */
#include "screens/player_focus.h"

#include <algorithm>

PlayerFocusTarget playerFocusAfter(PlayerFocusEvent event, const PlayerFocusState& state) {
    using T = PlayerFocusTarget;
    // An open channel list or picker keeps the focus for itself until it closes.
    const bool held = state.listShown || state.pickerOpen;
    switch (event) {
    case PlayerFocusEvent::controlsHidden:
        return held || state.errorShown ? T::keep : T::page;
    case PlayerFocusEvent::errorShown:
        return held ? T::keep : T::retry;
    case PlayerFocusEvent::errorCleared:
        return held ? T::keep : T::page;
    case PlayerFocusEvent::listClosed:
        return T::page;
    // `held` is not consulted here, so the answer is the same whether or not `pickerOpen` has been
    // reset yet. An error outranks the item that had the focus before.
    case PlayerFocusEvent::pickerClosed:
        if (state.errorShown)
            return T::retry;
        return state.previousShown ? T::previous : T::page;
    case PlayerFocusEvent::intoControls:
        return state.errorShown ? T::retry : T::playPause;
    }
    return T::keep;
}

std::vector<std::string> playerButtons(bool hasChannels, bool hasTrackChoices) {
    std::vector<std::string> buttons = {"replay", "playPause", "forward"};
    if (hasChannels)
        buttons.push_back("channels");
    if (hasTrackChoices)
        buttons.push_back("tracks");
    buttons.push_back("aspect");
    buttons.push_back("back");
    return buttons;
}

std::string playerButtonBeside(const std::vector<std::string>& buttons, const std::string& from, int step) {
    const auto it = std::find(buttons.begin(), buttons.end(), from);
    if (it == buttons.end())
        return {};
    // With five buttons, one step right of "back" gives index 5, clamped to 4, so "back" itself is
    // returned.
    const long at = std::clamp<long>(long(it - buttons.begin()) + step, 0, long(buttons.size()) - 1);
    return buttons[size_t(at)];
}
