/*
 * Checks two pure steps of restoring a window: placing a saved rectangle on the screens that
 * exist, and turning the stored JSON text back into a placement. Screens are passed in as plain
 * rectangles, so no display is needed. The first screen in a list acts as the primary, where a
 * window that touches no screen is centred.
 */
#include "config/window_placement.h"

#include <gtest/gtest.h>

namespace {

const QRect laptop(0, 0, 1920, 1050);     // primary, a panel takes the bottom 30 pixels
const QRect monitor(1920, 0, 2560, 1440); // to its right
const QSize minimum(360, 560);

TEST(WindowPlacement, SavedGeometryLandsOnAScreenThereIsNow) {
    struct Case {
        const char* what;
        QRect saved;
        std::vector<QRect> screens;
        QRect placed;
    };
    // Centring halves the spare room: (1920 - 1280) / 2 = 320 and (1050 - 800) / 2 = 125. Pulling
    // in stops at the far edge, 1920 - 1280 = 640. The window at x 1800 has 120 pixels on the
    // laptop and 1160 on the monitor, so the monitor takes it.
    const Case cases[] = {
        {"inside: unchanged", {100, 80, 1280, 800}, {laptop}, {100, 80, 1280, 800}},
        {"on the second monitor: stays there",
         {2200, 100, 1280, 800},
         {laptop, monitor},
         {2200, 100, 1280, 800}},
        {"monitor unplugged: centred on the primary",
         {2200, 100, 1280, 800},
         {laptop},
         {320, 125, 1280, 800}},
        {"far negative: centred on the primary",
         {-5000, -3000, 800, 600},
         {laptop, monitor},
         {560, 225, 800, 600}},
        {"hanging over the right edge: pulled in", {1500, 500, 1280, 800}, {laptop}, {640, 250, 1280, 800}},
        {"title bar above the top: pulled down", {200, -40, 1280, 800}, {laptop}, {200, 0, 1280, 800}},
        {"larger than the screen: shrunk to it", {-10, -10, 4000, 3000}, {laptop}, {0, 0, 1920, 1050}},
        {"mostly on the monitor: moves fully onto it",
         {1800, 100, 1280, 800},
         {laptop, monitor},
         {1920, 100, 1280, 800}},
        {"smaller than the minimum: grown", {100, 100, 200, 100}, {laptop}, {100, 100, 360, 560}},
        {"screen smaller than the minimum: the screen wins",
         {0, 0, 800, 800},
         {{0, 0, 320, 480}},
         {0, 0, 320, 480}},
    };
    for (const auto& c : cases) {
        const auto placed = placeOnScreens(c.saved, c.screens, minimum);
        ASSERT_TRUE(placed.has_value()) << c.what;
        EXPECT_EQ(*placed, c.placed) << c.what;
        bool inside = false;
        for (const QRect& screen : c.screens)
            inside = inside || screen.contains(*placed);
        EXPECT_TRUE(inside) << c.what;
    }
    // No size or no screens gives no placement at all, rather than a guessed rectangle.
    EXPECT_FALSE(placeOnScreens({0, 0, 0, 0}, {laptop}, minimum).has_value());
    EXPECT_FALSE(placeOnScreens({0, 0, 800, 600}, {}, minimum).has_value());
}

TEST(WindowPlacement, StoredFormReadsBackAndRejectsDamage) {
    // A negative x must survive, since a monitor can lie left of the primary. The two flags differ
    // so that swapping them would show.
    const WindowPlacement placement{QRect(-200, 40, 1280, 800), true, false};
    const auto back = WindowPlacement::fromJson(placement.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->geometry, placement.geometry);
    EXPECT_TRUE(back->fullScreen);
    EXPECT_FALSE(back->maximized);

    // Valid JSON is not enough: a missing or zero size, a number given as text and values beyond
    // the int range are refused too.
    for (const char* damaged :
         {"", "null", "[]", "{\"x\":1,\"y\":2,\"width\":3}", "{\"x\":1,\"y\":2,\"width\":0,\"height\":5}",
          "{\"x\":\"1\",\"y\":2,\"width\":3,\"height\":5}", "{\"x\":1e300,\"y\":2,\"width\":3,\"height\":5}",
          "{\"x\":1,\"y\":2,\"width\":99999999999,\"height\":5}", "{\"x\":1,"})
        EXPECT_FALSE(WindowPlacement::fromJson(damaged).has_value()) << damaged;
}

} // namespace
