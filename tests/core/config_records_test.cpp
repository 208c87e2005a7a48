// Records are built with designated initializers that name only what differs from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/errors.h"
#include "models/app_config.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Mixes values that differ from the defaults with fields left alone, such as showSettingsButton,
// webAppUrl and the android and web versions. A round trip therefore shows both that set values
// survive and that defaults do not turn into something else.
AppRemoteConfig sampleConfig() {
    return AppRemoteConfig({
        .portals = {PortalConfig({.name = "Main",
                                  .address = "http://a.example:8080",
                                  .enabled = true,
                                  .features = PortalFeatures({.series = false, .radio = true})}),
                    PortalConfig({.name = "Off", .address = "http://b.example", .enabled = false})},
        .defaultStreamType = "hls",
        .showExpiration = false,
        .apkDownloadUrl = "https://dl.example/a.apk",
        .windowsDownloadUrl = "https://dl.example/setup.exe",
        .theme =
            AppThemeConfig({.primaryColor = "#80112233", .containerOpacity = 0.25, .themeMode = "light"}),
        .appVersions =
            AppVersionsConfig({.windows = PlatformVersionConfig(
                                   {.latestVersion = "1.2.0", .forceUpdate = true, .updateMessage = "Olá"})}),
    });
}

} // namespace

TEST(ConfigRecords, EmptyMapGivesDefaultsAndDefaultsWriteEveryGroupInOrder) {
    EXPECT_EQ(AppRemoteConfig::fromJson(json::object()), AppRemoteConfig());
    EXPECT_EQ(AppRemoteConfig::fromJson(json::object()), AppRemoteConfig::defaults());

    // null is the same as a missing key, at every level.
    const auto nulls = json::parse(R"({"portals":null,"theme":null,"appVersions":{"windows":null},
        "defaultStreamType":null,"showExpiration":null})");
    EXPECT_EQ(AppRemoteConfig::fromJson(nulls), AppRemoteConfig());

    // Compared as text, so the order of the keys counts too. The keys are not alphabetical, and
    // nlohmann's plain json sorts the keys of an object, so toJson() has to build an ordered one.
    // This text is also what the configuration holder puts in its cache.
    EXPECT_EQ(AppRemoteConfig().toJson().dump(),
              R"({"portals":[],"defaultStreamType":"ts","showExpiration":true,"showSettingsButton":true,)"
              R"("apkDownloadUrl":"","webAppUrl":"","windowsDownloadUrl":"",)"
              R"("theme":{"primaryColor":"#1E40AF","accentColor":"#3B82F6","backgroundColor":"#0A0E14",)"
              R"("backgroundImageUrl":"","containerOpacity":0.1,"themeMode":"dark"},)"
              R"("appVersions":{"android":{"latestVersion":"1.0.0","forceUpdate":false,"updateMessage":""},)"
              R"("web":{"latestVersion":"1.0.0","forceUpdate":false,"updateMessage":""},)"
              R"("windows":{"latestVersion":"1.0.0","forceUpdate":false,"updateMessage":""}}})");
    // A portal built without any field is disabled, while its features start with live TV, movies
    // and series on and with catch-up and radio off.
    EXPECT_EQ(PortalConfig().toJson().dump(),
              R"({"name":"","address":"","enabled":false,)"
              R"("features":{"liveTV":true,"vodMovies":true,"series":true,"catchup":false,"radio":false}})");
}

TEST(ConfigRecords, RoundTripThroughText) {
    const AppRemoteConfig config = sampleConfig();
    // Goes through dump() and parse() rather than handing the JSON object over directly, so that
    // the text form is covered as well, including the accent in "Olá".
    const auto back = AppRemoteConfig::fromJson(json::parse(config.toJson().dump()));
    EXPECT_EQ(back, config);
    // These checks name single nested fields, so they do not depend on the comparison of whole
    // records above.
    EXPECT_EQ(back.portals()[0].features().radio(), true);
    EXPECT_EQ(back.appVersions().windows().updateMessage(), "Olá");
    EXPECT_EQ(back.appVersions().android(), PlatformVersionConfig::defaults());
}

TEST(ConfigRecords, WrongTypesFailTheRead) {
    // Nothing is converted: the string "true" is no boolean, 1 is no string and 0 is no false. The
    // failure may sit at any depth, and one bad field fails the whole record instead of falling
    // back to that field's default.
    const char* bad[] = {
        R"({"showExpiration":"true"})",
        R"({"defaultStreamType":1})",
        R"({"portals":{}})",
        R"({"portals":[1]})",
        R"({"portals":[{"enabled":1}]})",
        R"({"portals":[{"features":{"radio":"no"}}]})",
        R"({"portals":[{"features":[]}]})",
        R"({"theme":"dark"})",
        R"({"theme":{"containerOpacity":"0.5"}})",
        R"({"appVersions":{"windows":{"forceUpdate":0}}})",
        R"({"appVersions":{"web":[]}})",
        R"([])",
    };
    // All the texts are valid JSON, so parse() succeeds and the exception comes from fromJson().
    // It has to be an OrvException; one of nlohmann's own types would fail the check.
    for (const char* text : bad)
        EXPECT_THROW(AppRemoteConfig::fromJson(json::parse(text)), OrvException) << text;
}

TEST(ConfigRecords, IntegerOpacityReadsAsReal) {
    // JSON makes no promise that a whole number is written with a fraction, so 1 must be accepted
    // where 0.1 is, although "0.5" as a string is refused above.
    const auto config = AppRemoteConfig::fromJson(json::parse(R"({"theme":{"containerOpacity":1}})"));
    EXPECT_DOUBLE_EQ(config.theme().containerOpacity(), 1.0);
    EXPECT_EQ(config.theme().primaryColor(), "#1E40AF"); // the other theme fields keep their defaults
}

TEST(ConfigRecords, ColourParsing) {
    struct Case {
        const char* text;
        Argb primary;
    };
    // Six hex digits get an opaque alpha: "#ff0000" gives 0xFFFF0000. Eight are read with the
    // alpha first: "#80112233" gives 0x80112233. Anything else gives the built-in 0xFF1E40AF:
    // "12345" has five digits, "#0000000" seven, "##112233" one sign too many, and "-12345" has
    // six characters of which one is no hex digit, though a lenient number parser would take it.
    const Case cases[] = {
        {"1E40AF", 0xFF1E40AF},  {"#1E40AF", 0xFF1E40AF}, {"#80112233", 0x80112233},
        {"1e#40af", 0xFF1E40AF}, {"#ff0000", 0xFFFF0000}, {"12345", 0xFF1E40AF},
        {"#12345G", 0xFF1E40AF}, {"", 0xFF1E40AF},        {"##112233", 0xFF1E40AF},
        {"-12345", 0xFF1E40AF},  {" 112233", 0xFF1E40AF}, {"#0000000", 0xFF1E40AF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppThemeConfig({.primaryColor = c.text}).primary(), c.primary) << c.text;

    // Each of the three colours falls back to its own built-in value, not to a common one.
    const AppThemeConfig broken({.primaryColor = "x", .accentColor = "x", .backgroundColor = "x"});
    EXPECT_EQ(broken.primary(), 0xFF1E40AFu);
    EXPECT_EQ(broken.accent(), 0xFF3B82F6u);
    EXPECT_EQ(broken.background(), 0xFF0A0E14u);
    // The fallback is the built-in colour even when the text names another one.
    EXPECT_EQ(AppThemeConfig({.accentColor = "#FFF"}).accent(), 0xFF3B82F6u);

    EXPECT_FALSE(AppThemeConfig().hasBackgroundImage());
    // The test is for an empty text, so a single blank already counts as an image address.
    EXPECT_TRUE(AppThemeConfig({.backgroundImageUrl = " "}).hasBackgroundImage());
}

TEST(ConfigRecords, ActivePortalsAndStreamExtension) {
    // Each of the middle two misses one condition: the second has no address, the third is not
    // enabled because a portal is disabled unless told otherwise.
    const AppRemoteConfig config({.portals = {
                                      PortalConfig({.name = "a", .address = "http://a", .enabled = true}),
                                      PortalConfig({.name = "no address", .enabled = true}),
                                      PortalConfig({.name = "disabled", .address = "http://c"}),
                                      PortalConfig({.name = "d", .address = "http://d", .enabled = true}),
                                  }});
    // What remains keeps its order from the full list, so "d" moves from index 3 to index 1.
    const auto active = config.activePortals();
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].name(), "a");
    EXPECT_EQ(active[1].name(), "d");

    EXPECT_EQ(AppRemoteConfig().liveStreamExtension(), "ts");
    EXPECT_EQ(AppRemoteConfig({.defaultStreamType = "hls"}).liveStreamExtension(), "m3u8");
    // The stream type is compared with case: "HLS" is not "hls" and gives the extension "ts".
    EXPECT_EQ(AppRemoteConfig({.defaultStreamType = "HLS"}).liveStreamExtension(), "ts");
}
