// Records are built with designated initializers that name only what differs from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/errors.h"
#include "services/firebase_config_service.h"

#include <gtest/gtest.h>

namespace {

// Takes a complete JSON object, braces included, and puts it under "fields" as in a stored
// document.
AppRemoteConfig parse(const std::string& fields) {
    return FirebaseConfigService::parseDocument(R"({"fields":)" + fields + "}");
}

// The prefix opens three objects, and the three closing braces match them; parse closes the
// outermost one.
AppRemoteConfig withTheme(const std::string& themeFields) {
    return parse(R"({"theme":{"mapValue":{"fields":)" + themeFields + "}}}");
}

} // namespace

TEST(ConfigDocument, MissingOrEmptyFieldsGiveTheDefaultRecord) {
    // A null "fields" counts as missing; an array or a string there is rejected, as the last test
    // shows.
    for (const char* body :
         {R"({})", R"({"name":"projects/p/documents/x"})", R"({"fields":null})", R"({"fields":{}})"})
        EXPECT_EQ(FirebaseConfigService::parseDocument(body), AppRemoteConfig::defaults()) << body;
}

TEST(ConfigDocument, ReadsEveryTypedValue) {
    // Of the four list entries two become portals: the plain string and the map without fields are
    // skipped, not reported. "Two" gives only its name, so its other settings must equal the
    // record's defaults. "unknownField" is ignored.
    const auto config = parse(R"({
        "portals": {"arrayValue": {"values": [
            {"mapValue": {"fields": {"name": {"stringValue": "One"}, "address": {"stringValue": "http://one"},
                "enabled": {"booleanValue": true},
                "features": {"mapValue": {"fields": {"series": {"booleanValue": false}, "radio": {"booleanValue": true}}}}}}},
            {"stringValue": "not a portal"},
            {"mapValue": {}},
            {"mapValue": {"fields": {"name": {"stringValue": "Two"}}}}
        ]}},
        "defaultStreamType": {"stringValue": "hls"},
        "showExpiration": {"booleanValue": false},
        "windowsDownloadUrl": {"stringValue": "https://dl.example/setup.exe"},
        "unknownField": {"integerValue": "5"},
        "theme": {"mapValue": {"fields": {"accentColor": {"stringValue": "#80FF0000"},
            "backgroundImageUrl": {"stringValue": "https://img.example/bg.jpg"}}}},
        "appVersions": {"mapValue": {"fields": {"windows": {"mapValue": {"fields": {
            "latestVersion": {"stringValue": "1.2.0"}, "forceUpdate": {"booleanValue": true}}}}}}}
    })");

    ASSERT_EQ(config.portals().size(), 2u);
    EXPECT_EQ(config.portals()[0],
              PortalConfig({.name = "One",
                            .address = "http://one",
                            .enabled = true,
                            .features = PortalFeatures({.series = false, .radio = true})}));
    EXPECT_EQ(config.portals()[1], PortalConfig({.name = "Two"}));
    // The stream type "hls" is turned into the file extension m3u8.
    EXPECT_EQ(config.liveStreamExtension(), "m3u8");
    EXPECT_FALSE(config.showExpiration());
    EXPECT_TRUE(config.showSettingsButton());
    EXPECT_EQ(config.windowsDownloadUrl(), "https://dl.example/setup.exe");
    // The colour text is alpha first: #80FF0000 is half-transparent red.
    EXPECT_EQ(config.theme().accent(), 0x80FF0000u);
    EXPECT_EQ(config.theme().primaryColor(), "#1E40AF");
    EXPECT_TRUE(config.theme().hasBackgroundImage());
    EXPECT_EQ(config.appVersions().windows(),
              PlatformVersionConfig({.latestVersion = "1.2.0", .forceUpdate = true}));
    EXPECT_EQ(config.appVersions().android(), PlatformVersionConfig::defaults());
}

TEST(ConfigDocument, AnotherKindFallsBack) {
    // A well-formed value of an unexpected kind, such as a string where a boolean belongs, is
    // dropped in favour of the default; so is a booleanValue of null.
    const auto config = parse(R"({
        "showExpiration": {"stringValue": "false"},
        "showSettingsButton": {"booleanValue": null},
        "defaultStreamType": {"booleanValue": true},
        "portals": {"mapValue": {"fields": {}}},
        "theme": {"stringValue": "blue"},
        "appVersions": {"mapValue": {"fields": {"windows": {"stringValue": "2.0.0"}}}}
    })");
    EXPECT_EQ(config, AppRemoteConfig::defaults());
}

TEST(ConfigDocument, OpacityNumberRule) {
    struct Case {
        const char* typedValue;
        double opacity;
    };
    // Integers may come as text or as a number, and 2 is passed on without clamping. Text that
    // gives no usable number, like "abc" or "1e999", leaves the default 0.1. A null doubleValue is
    // skipped, so the integerValue beside it wins with 3.0.
    const Case cases[] = {
        {R"({"integerValue": "1"})", 1.0},
        {R"({"integerValue": 2})", 2.0},
        {R"({"doubleValue": 0.25})", 0.25},
        {R"({"doubleValue": 1})", 1.0},
        {R"({"integerValue": "abc"})", 0.1},
        {R"({"integerValue": "1e999"})", 0.1},
        {R"({"stringValue": "0.5"})", 0.1},
        {R"({"doubleValue": null, "integerValue": "3"})", 3.0},
        {R"(null)", 0.1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(
            withTheme(std::string(R"({"containerOpacity":)") + c.typedValue + "}").theme().containerOpacity(),
            c.opacity)
            << c.typedValue;
}

TEST(ConfigDocument, StructuralSurprisesFail) {
    // Here a kind tag and its payload disagree, or the structure itself is wrong: a booleanValue
    // holding "yes" throws, while a stringValue in the same field only falls back. One bad list
    // entry, the bare 1, fails the whole document.
    const char* bodies[] = {
        R"({"fields": []})",
        R"({"fields": "x"})",
        R"([])",
        R"({"fields": {"showExpiration": {"booleanValue": "yes"}}})",
        R"({"fields": {"apkDownloadUrl": {"stringValue": 5}}})",
        R"({"fields": {"theme": {"mapValue": {"fields": {"containerOpacity": {"doubleValue": "0.5"}}}}}})",
        R"({"fields": {"theme": {"mapValue": {"fields": []}}}})",
        R"({"fields": {"portals": {"arrayValue": {"values": [1]}}}})",
        R"({"fields": {"showExpiration": true}})",
        R"({"fields": )",
        "",
    };
    for (const char* body : bodies)
        EXPECT_THROW(FirebaseConfigService::parseDocument(body), OrvException) << body;
}
