// The player page's key map, decided without a page.
#include "screens/player_keys.h"

#include <Qt>
#include <gtest/gtest.h>

namespace {
using A = PlayerAction;
using Kind = PlayerKeyKind;

// A film with the controls hidden; each case changes what it needs.
constexpr PlayerKeyState film{};
// Everything the channel and guide keys ask for is present here, so a case can switch off one
// condition and show that this one alone makes the key pass on.
constexpr PlayerKeyState liveList{.isLive = true, .hasChannels = true, .guideAvailable = true};
} // namespace

// Each row sends one key, pressed, repeated or released, through playerKeyAction with a given
// state. An expected value of {} means the key is not the page's and passes on. The function gets
// all it needs as arguments, so the rows are independent of each other and their order does not
// matter.
TEST(PlayerKeys, WhatEachKeyDoesInEachState) {
    // The states are copies with one field changed, so a different result from the base state can
    // be traced to that field.
    PlayerKeyState overlay = film;
    overlay.overlayVisible = true;
    PlayerKeyState failed = film;
    failed.hasError = true;
    PlayerKeyState tracks = film;
    tracks.hasTrackChoices = true;
    // Still live and with a guide, but without channels: channel keys and P pass on, while the
    // guide key still works.
    PlayerKeyState liveAlone = liveList;
    liveAlone.hasChannels = false;
    PlayerKeyState liveNoGuide = liveList;
    liveNoGuide.guideAvailable = false;
    // The guide is available but the stream is not live, which shows that guideAvailable alone
    // does not let G open it.
    PlayerKeyState filmWithGuide = film;
    filmWithGuide.guideAvailable = true;

    struct Case {
        const char* what;
        int key;
        Kind kind;
        PlayerKeyState state;
        // A row that gives the action alone expects the default value, so an action without a
        // number must not carry a leftover one.
        PlayerKeyAction expected;
    };
    // The value holds a direction or a digit: Left is -1 and Right is 1, Page Up is 1 and Page
    // Down is -1, and 7 gives 7. Key 0 gives the digit action with value 0, so a caller has to
    // test the action, not the value, to know whether something was pressed. Among the repeat rows
    // the held channel key acts, while the arrow, digit and G rows give nothing. Likewise the
    // release of a channel key commits, and that of an arrow does nothing.
    const Case cases[] = {
        {"left seeks back", Qt::Key_Left, Kind::down, film, {A::seek, -1}},
        {"right seeks forward", Qt::Key_Right, Kind::down, film, {A::seek, 1}},
        {"a held arrow does not repeat", Qt::Key_Left, Kind::repeat, film, {}},
        {"an arrow's release is not the page's", Qt::Key_Right, Kind::up, film, {}},
        {"select", Qt::Key_Select, Kind::down, film, {A::playOrPause}},
        {"enter", Qt::Key_Enter, Kind::down, film, {A::playOrPause}},
        {"return", Qt::Key_Return, Kind::down, film, {A::playOrPause}},
        {"down, controls hidden: they show", Qt::Key_Down, Kind::down, film, {A::toggleControls}},
        {"down, controls shown: into their buttons", Qt::Key_Down, Kind::down, overlay, {A::focusControls}},
        {"down under an error: its buttons", Qt::Key_Down, Kind::down, failed, {A::toggleControlsAndFocus}},
        {"up", Qt::Key_Up, Kind::down, overlay, {A::toggleControls}},
        {"escape leaves", Qt::Key_Escape, Kind::down, film, {A::leave}},
        {"back leaves", Qt::Key_Back, Kind::down, film, {A::leave}},
        {"info", Qt::Key_Info, Kind::down, film, {A::showInfo}},
        {"i", Qt::Key_I, Kind::down, film, {A::showInfo}},
        {"z", Qt::Key_Z, Kind::down, film, {A::cycleAspect}},
        {"zoom", Qt::Key_Zoom, Kind::down, film, {A::cycleAspect}},
        {"s without anything to choose passes on", Qt::Key_S, Kind::down, film, {}},
        {"s opens the picker", Qt::Key_S, Kind::down, tracks, {A::openTrackPicker}},
        {"the subtitle key", Qt::Key_Subtitle, Kind::down, tracks, {A::openTrackPicker}},
        {"the audio key", Qt::Key_AudioCycleTrack, Kind::down, tracks, {A::openTrackPicker}},
        {"space is not the page's", Qt::Key_Space, Kind::down, film, {}},
        // Channels: a held key moves the banner, its release loads.
        {"page up", Qt::Key_PageUp, Kind::down, liveList, {A::channelStep, 1}},
        {"channel up held", Qt::Key_ChannelUp, Kind::repeat, liveList, {A::channelStep, 1}},
        {"plus", Qt::Key_Plus, Kind::down, liveList, {A::channelStep, 1}},
        {"page down", Qt::Key_PageDown, Kind::down, liveList, {A::channelStep, -1}},
        {"channel down", Qt::Key_ChannelDown, Kind::down, liveList, {A::channelStep, -1}},
        {"minus", Qt::Key_Minus, Kind::down, liveList, {A::channelStep, -1}},
        {"release loads", Qt::Key_ChannelDown, Kind::up, liveList, {A::commitChannel}},
        {"digit", Qt::Key_7, Kind::down, liveList, {A::digit, 7}},
        {"zero", Qt::Key_0, Kind::down, liveList, {A::digit, 0}},
        {"a held digit does not repeat", Qt::Key_7, Kind::repeat, liveList, {}},
        {"p", Qt::Key_P, Kind::down, liveList, {A::previousChannel}},
        {"l", Qt::Key_L, Kind::down, liveList, {A::toggleChannelList}},
        {"menu", Qt::Key_Menu, Kind::down, liveList, {A::toggleChannelList}},
        {"channel keys pass on without a list", Qt::Key_PageUp, Kind::down, liveAlone, {}},
        {"digits pass on without a list", Qt::Key_5, Kind::down, film, {}},
        {"p passes on without a list", Qt::Key_P, Kind::down, liveAlone, {}},
        {"l passes on on a film", Qt::Key_L, Kind::down, film, {}},
        // The guide opens over a live page, list or not, when the page can push one.
        {"g", Qt::Key_G, Kind::down, liveList, {A::openGuide}},
        {"the guide key", Qt::Key_Guide, Kind::down, liveAlone, {A::openGuide}},
        {"g held", Qt::Key_G, Kind::repeat, liveList, {}},
        {"g without a navigation", Qt::Key_G, Kind::down, liveNoGuide, {}},
        {"g on a film", Qt::Key_G, Kind::down, filmWithGuide, {}},
    };
    // Action, value and handled() are checked separately, so a failure shows which part is off.
    // handled() must be false exactly when the action is none, or a key would be swallowed without
    // effect or acted on and still passed on.
    for (const Case& c : cases) {
        const PlayerKeyAction got = playerKeyAction(c.key, c.kind, c.state);
        EXPECT_EQ(got.action, c.expected.action) << c.what;
        EXPECT_EQ(got.value, c.expected.value) << c.what;
        EXPECT_EQ(got.handled(), c.expected.action != A::none) << c.what;
    }
}
