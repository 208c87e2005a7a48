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

} // namespace
