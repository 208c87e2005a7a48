// The home screen's rules: the tab list from the configuration in force, and the update prompt
// offered once per home screen, only after the configuration has loaded.
#include "screens/home_rules.h"
#include "screens/home_screen_state.h"

#include <gtest/gtest.h>

namespace {

// Checks which tabs the portals' feature flags produce and when an update is offered. Both rules
// are tested twice: on plain C++ values, and through HomeScreenState, which takes the same facts
// as Qt variants. The two ways must agree, and for the update prompt they are stepped side by side
// with the same input. This helper reduces tabs to their labels, so that a mismatch prints as
// readable text.
std::vector<std::string> labels(const std::vector<HomeTab>& tabs) {
    std::vector<std::string> out;
    for (const HomeTab& tab : tabs)
        out.push_back(tab.label);
    return out;
}

// Builds an enabled portal in which only the three feature flags vary; the name and address are
// fixed fillers.
PortalConfig portal(bool live, bool vod, bool series) {
    PortalFeatures::Fields features;
    features.liveTV = live;
    features.vodMovies = vod;
    features.series = series;
    return PortalConfig(
        {.name = "P", .address = "http://p", .enabled = true, .features = PortalFeatures(features)});
}

} // namespace

TEST(HomeTabs, FollowTheFirstActivePortal) {
    using Labels = std::vector<std::string>;
    // Also the expected order. With no portal at all every tab is shown; Search and Settings stay
    // even when all three features are off.
    const Labels all = {"Live TV", "VOD", "Series", "Search", "Settings"};
    EXPECT_EQ(labels(home_tabs::forActivePortals({})), all);
    EXPECT_EQ(labels(home_tabs::forActivePortals({portal(true, true, true)})), all);
    EXPECT_EQ(labels(home_tabs::forActivePortals({portal(false, true, false)})),
              (Labels{"VOD", "Search", "Settings"}));
    EXPECT_EQ(labels(home_tabs::forActivePortals({portal(false, false, false)})),
              (Labels{"Search", "Settings"}));
    // Only the first portal counts, whichever one the connection went through.
    EXPECT_EQ(labels(home_tabs::forActivePortals({portal(true, false, true), portal(true, true, true)})),
              (Labels{"Live TV", "Series", "Search", "Settings"}));

    const auto& table = home_tabs::all();
    // Stops the test here if the size is wrong, since the lines below index into the table.
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0], (HomeTab{"live", "LiveCategoriesScreen.qml", "live_tv", "Live TV"}));
    EXPECT_EQ(table[2].screen, "SeriesCategoriesScreen.qml");
    EXPECT_EQ(table[4].key, "settings");
}

TEST(HomeTabs, FromTheConfigurationHoldersPortalMaps) {
    auto keys = [](const QVariantList& tabs) {
        QStringList out;
        for (const QVariant& tab : tabs)
            out << tab.toMap().value("key").toString();
        return out;
    };
    HomeScreenState state;
    EXPECT_EQ(keys(state.tabsFor({})), (QStringList{"live", "vod", "series", "search", "settings"}));
    // The keys are the feature names as the maps spell them: with only vodMovies on, the tabs are
    // vod, search and settings.
    const QVariantMap features{{"liveTV", false}, {"vodMovies", true}, {"series", false}};
    EXPECT_EQ(keys(state.tabsFor({QVariantMap{{"name", "A"}, {"features", features}}})),
              (QStringList{"vod", "search", "settings"}));
    // A feature the map leaves out counts as offered, as the record's default does.
    EXPECT_EQ(keys(state.tabsFor({QVariantMap{{"name", "A"}, {"features", QVariantMap{{"series", false}}}}})),
              (QStringList{"live", "vod", "search", "settings"}));
    const QVariantMap first = state.allTabs().first().toMap();
    EXPECT_EQ(first.value("screen").toString(), "LiveCategoriesScreen.qml");
    EXPECT_EQ(first.value("icon").toString(), "live_tv");
}

// The first check made after loading settles the matter, whether or not it finds an update; checks
// during loading leave it open.
TEST(UpdatePrompt, OfferedOnceAfterTheConfigurationHasLoaded) {
    struct Step {
        bool loading;
        bool hasUpdate;
        bool offered;
        bool checkedAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"update known at once", {{false, true, true, true}, {false, true, false, true}}},
        {"checks while loading do not count",
         {{true, true, false, false},
          {true, false, false, false},
          {false, true, true, true},
          {false, true, false, true}}},
        {"no update: checked, and a later load with one is not offered",
         {{false, false, false, true}, {true, true, false, true}, {false, true, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pair for each case, as both remember that the check was made.
        UpdateOffer offer;
        HomeScreenState state;
        int notified = 0;
        QObject::connect(&state, &HomeScreenState::updateCheckedChanged, [&] { ++notified; });
        for (const Step& step : c.steps) {
            EXPECT_EQ(offer.check(step.loading, step.hasUpdate), step.offered);
            EXPECT_EQ(offer.checked(), step.checkedAfter);
            EXPECT_EQ(state.offerUpdate(step.loading, {{"hasUpdate", step.hasUpdate}}), step.offered);
            EXPECT_EQ(state.updateChecked(), step.checkedAfter);
        }
        // The flag turns true once and stays so. In the second case the two loading steps send
        // nothing, the third notifies, and the fourth changes nothing.
        EXPECT_EQ(notified, 1);
    }
}
