// Where the focus goes on the player page when what held it goes, and the controls' button order.
#include "player_fakes.h"
#include "screens/player_focus.h"

#include <gtest/gtest.h>

// Each row feeds one event and one page state to playerFocusAfter and names the target expected.
// T::keep means the focus stays where it is, so a row expecting it also says that whatever lies
// over the page (error, list or picker) must not lose the keys to this event.
TEST(PlayerFocus, WhoTakesTheFocusWhenWhatHeldItGoes) {
    using E = PlayerFocusEvent;
    using T = PlayerFocusTarget;
    // Takes the defaults of all fields. The picker-closed row with this state expects previous,
    // and the rows that set previousShown to false expect something else, so its default has to be
    // true.
    const PlayerFocusState plain{};
    const PlayerFocusState error{.errorShown = true};
    const PlayerFocusState list{.listShown = true};
    const PlayerFocusState picker{.pickerOpen = true};
    const PlayerFocusState previousGone{.previousShown = false};
    // Both conditions at once settle their priority: with the earlier item gone, a shown error
    // sends the focus to Retry instead of the page.
    const PlayerFocusState errorPreviousGone{.errorShown = true, .previousShown = false};
    struct Case {
        const char* what;
        E event;
        PlayerFocusState state;
        T target;
    };
    // Closing the list and closing the picker differ under an error: the list's close gives the
    // page, while the picker's gives Retry when its earlier item is gone. Keep the two events
    // apart when changing the rules.
    const Case cases[] = {
        {"controls fade: the page keeps the keys", E::controlsHidden, plain, T::page},
        {"controls fade under the error: Retry keeps it", E::controlsHidden, error, T::keep},
        {"controls fade under the open picker: the sheet keeps it", E::controlsHidden, picker, T::keep},
        {"controls fade under the list: the list keeps it", E::controlsHidden, list, T::keep},
        {"an error shows: Retry at once", E::errorShown, plain, T::retry},
        {"an error shows under the list", E::errorShown, list, T::keep},
        {"an error shows under the picker", E::errorShown, picker, T::keep},
        {"the error clears", E::errorCleared, plain, T::page},
        {"the error clears under the picker", E::errorCleared, picker, T::keep},
        {"the list closes", E::listClosed, plain, T::page},
        {"the list closes under an error", E::listClosed, error, T::page},
        {"the picker closes: back where it was", E::pickerClosed, plain, T::previous},
        {"the picker closes, that item gone", E::pickerClosed, previousGone, T::page},
        {"the picker closes under an error", E::pickerClosed, errorPreviousGone, T::retry},
        {"down into the controls", E::intoControls, plain, T::playPause},
        {"down into the error panel", E::intoControls, error, T::retry},
    };
    // EXPECT lets the loop go on after a mismatch, and the row's text names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(playerFocusAfter(c.event, c.state), c.target) << c.what;
}

// Right past the last button keeps the focus there; hidden buttons are stepped over.
TEST(PlayerFocus, ButtonsInOrderHeldAtBothEnds) {
    using Names = std::vector<std::string>;
    // With both flags false, channels and tracks drop out and the other five names keep their
    // order.
    EXPECT_EQ(playerButtons(false, false), (Names{"replay", "playPause", "forward", "aspect", "back"}));
    const Names all = playerButtons(true, true);
    EXPECT_EQ(all, (Names{"replay", "playPause", "forward", "channels", "tracks", "aspect", "back"}));
    // A step of 1 goes right and -1 goes left. Past either end the same name comes back, so the
    // focus does not wrap round.
    EXPECT_EQ(playerButtonBeside(all, "back", 1), "back");
    EXPECT_EQ(playerButtonBeside(all, "replay", -1), "replay");
    EXPECT_EQ(playerButtonBeside(all, "forward", 1), "channels");
    // The neighbour is looked up in the list given: without channels and tracks, the one after
    // forward is aspect.
    EXPECT_EQ(playerButtonBeside(playerButtons(false, false), "forward", 1), "aspect");
    // A name that is not in the list gives an empty string, not one of the end buttons.
    EXPECT_EQ(playerButtonBeside(all, "nothing", 1), "");

    // The page's own list follows what it has: a film with subtitles has no channel button.
    PlayerPage env;
    // One subtitle track is enough for the tracks button, even before the player has reported
    // tracks of its own.
    auto film = env.open("http://panel/movie/u/p/1.mp4", false, {SubtitleTrack("en", "http://s/en.srt")});
    EXPECT_EQ(film->controlButtons(),
              (QStringList{"replay", "playPause", "forward", "tracks", "aspect", "back"}));
    EXPECT_EQ(film->buttonBeside("forward", 1), "tracks");
    // The controller gives the same answer as the table's plain state does for intoControls.
    EXPECT_EQ(film->focusAfter(PlayerController::IntoControls, false, false),
              PlayerController::PlayPauseFocus);
}
