#include "config/grid_keys.h"
#include "config/responsive.h"

#include <gtest/gtest.h>

namespace {

struct Boundary {
    double width;
    DeviceType type;
    int categoryColumns;
    bool largeScreen;
};

TEST(ResponsiveHelper, ClassifiesWidthsAtTheBoundaries) {
    const Boundary cases[] = {
        {0, DeviceType::phone, 2, false},     {599, DeviceType::phone, 2, false},
        {599.9, DeviceType::phone, 2, false}, {600, DeviceType::tablet, 3, false},
        {900, DeviceType::tablet, 3, false},  {901, DeviceType::desktop, 4, true},
        {1400, DeviceType::desktop, 4, true}, {1401, DeviceType::tv, 5, true},
        {3840, DeviceType::tv, 5, true},
    };
    for (const auto& c : cases) {
        const ResponsiveHelper r(c.width);
        EXPECT_EQ(r.deviceType(), c.type) << c.width;
        EXPECT_EQ(r.categoryGridColumns(), c.categoryColumns) << c.width;
        EXPECT_EQ(r.isLargeScreen(), c.largeScreen) << c.width;
        EXPECT_EQ(r.isTV(), c.type == DeviceType::tv) << c.width;
        EXPECT_EQ(r.isDesktop(), c.type == DeviceType::desktop) << c.width;
        EXPECT_EQ(r.isTablet(), c.type == DeviceType::tablet) << c.width;
    }
}

TEST(ResponsiveHelper, MetricsThatDoNotFollowTheSizeOrder) {
    // The desktop title is smaller than the tablet one, and the channel logo is the same on
    // desktop and tablet: easy to get wrong by assuming each metric grows with the class.
    const ResponsiveHelper tv(1920), desktop(1200), tablet(800), phone(400);
    EXPECT_EQ(desktop.categoryTitleSize(), 13);
    EXPECT_EQ(tablet.categoryTitleSize(), 14);
    EXPECT_EQ(phone.categoryTitleSize(), 13);
    EXPECT_EQ(tv.categoryTitleSize(), 15);
    EXPECT_EQ(desktop.channelIconSize(), 56);
    EXPECT_EQ(tablet.channelIconSize(), 56);
    EXPECT_EQ(tv.seriesHeaderHeight(), 350);
    EXPECT_EQ(desktop.seriesHeaderHeight(), 320);
    EXPECT_EQ(tablet.categoryAspectRatio(), 1.5);
    EXPECT_EQ(desktop.categoryAspectRatio(), 1.3);
    EXPECT_EQ(phone.vodGridColumns(), phone.seriesGridColumns());
    EXPECT_EQ(tv.navLabelSize(), 14);
    EXPECT_EQ(tablet.navLabelSize(), 10);
}

TEST(GridKeys, ArrowsInAGridOfFourColumns) {
    // Ten tiles in four columns: rows 0-3, 4-7 and 8-9.
    struct Case {
        int index;
        GridKey key;
        int expected;
    } cases[] = {
        {0, GridKey::left, -1}, // the first tile: out to the rail
        {4, GridKey::left, -1}, // first column of the second row: out, not onto tile 3
        {8, GridKey::left, -1}, // first column of the last, short row
        {5, GridKey::left, 4},   {3, GridKey::right, 4}, // Right at a row's end goes on to the next row
        {9, GridKey::right, -1}, {2, GridKey::up, -1},   {6, GridKey::up, 2},
        {5, GridKey::down, 9},   {6, GridKey::down, -1}, // nothing below in the short row
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridKeyStep(c.index, 10, 4, c.key), c.expected) << c.index << " key " << int(c.key);
    EXPECT_EQ(gridKeyStep(0, 0, 4, GridKey::right), -1);
    EXPECT_EQ(gridKeyStep(-1, 10, 4, GridKey::down), -1);
}

} // namespace
