// The document fetch against the real panel server, which writes the document in the document
// service's typed-value shape.
// Records and faults are built with designated initializers that name only what differs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/errors.h"
#include "panel_server.h"
#include "services/firebase_config_service.h"
#include "support/await.h"
#include "support/test_panel.h"

#include <gtest/gtest.h>

namespace {

// Gives the text errorText makes of the failure. A fetch that succeeds gives "(no failure)"
// instead, so a test that expects a certain message also fails when nothing was thrown.
std::string fetchFailure(const FirebaseConfigService& service) {
    try {
        await(service.fetchConfig());
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return "(no failure)";
}

} // namespace

TEST(ConfigFetch, ReadsWhatTheServiceWrites) {
    PanelServer server(smallPanel());
    DemoConfig demo;
    // The three portals cover the two conditions of an active portal. A has an address and leaves
    // `enabled` at the demo's default, which the expected record below shows as true; B is enabled
    // but has no address; C has an address but is disabled. Of the three, activePortals() may give
    // A alone.
    demo.portals = {{.name = "A", .address = server.baseUrl(), .series = false, .radio = true},
                    {.name = "B", .address = "", .enabled = true},
                    {.name = "C", .address = "http://c.example", .enabled = false}};
    demo.defaultStreamType = "hls";
    demo.showSettingsButton = false;
    demo.windowsDownloadUrl = server.baseUrl() + "/download/setup.exe";
    demo.primaryColor = "112233";
    demo.backgroundImageUrl = server.baseUrl() + "/bg.jpg";
    demo.containerOpacity = 0.35;
    demo.themeMode = "light";
    demo.windows = {.latestVersion = "1.4.2", .forceUpdate = true, .updateMessage = "Nova versão"};
    demo.android.latestVersion = "3.0.0";
    server.setConfig(demo);

    const FirebaseConfigService service({server.configBaseUrl(), PanelServer::configProject, "demo"});
    const AppRemoteConfig config = await(service.fetchConfig());

    // Written out field by field, including what the demo was not told to change. The accent
    // "#3B82F6", the background "#0A0E14" and the absent web version must come through the fetch
    // as the defaults they are.
    const AppRemoteConfig expected({
        .portals = {PortalConfig({.name = "A",
                                  .address = server.baseUrl(),
                                  .enabled = true,
                                  .features = PortalFeatures({.liveTV = true,
                                                              .vodMovies = true,
                                                              .series = false,
                                                              .catchup = false,
                                                              .radio = true})}),
                    PortalConfig({.name = "B", .address = "", .enabled = true, .features = {}}),
                    PortalConfig(
                        {.name = "C", .address = "http://c.example", .enabled = false, .features = {}})},
        .defaultStreamType = "hls",
        .showExpiration = true,
        .showSettingsButton = false,
        .apkDownloadUrl = "",
        .webAppUrl = "",
        .windowsDownloadUrl = server.baseUrl() + "/download/setup.exe",
        .theme = AppThemeConfig({.primaryColor = "112233",
                                 .accentColor = "#3B82F6",
                                 .backgroundColor = "#0A0E14",
                                 .backgroundImageUrl = server.baseUrl() + "/bg.jpg",
                                 .containerOpacity = 0.35,
                                 .themeMode = "light"}),
        .appVersions = AppVersionsConfig({
            .android =
                PlatformVersionConfig({.latestVersion = "3.0.0", .forceUpdate = false, .updateMessage = ""}),
            .web = PlatformVersionConfig::defaults(),
            .windows = PlatformVersionConfig(
                {.latestVersion = "1.4.2", .forceUpdate = true, .updateMessage = "Nova versão"}),
        }),
    });
    EXPECT_EQ(config, expected);
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(config.activePortals().size(), 1u);
    EXPECT_EQ(config.activePortals()[0].name(), "A");
}

TEST(ConfigFetch, StatusesAndBodies) {
    PanelServer server(smallPanel());
    const FirebaseConfigService service({server.configBaseUrl(), PanelServer::configProject, "demo"});

    // A missing document is not a failure: status 404 gives the default record, while the 500
    // below throws with the status in its text.
    server.setFault("config", {.status = 404});
    EXPECT_EQ(await(service.fetchConfig()), AppRemoteConfig::defaults());

    server.setFault("config", {.status = 500});
    EXPECT_EQ(fetchFailure(service), "Exception: Failed to fetch config (500)");

    // Checks just that the fetch throws; the wording of the decoding error is left open here.
    server.setFault("config", {.body = PanelFault::Body::InvalidUtf8Json});
    EXPECT_NE(fetchFailure(service), "(no failure)");

    // The faults have to go first, or the panel would keep answering with the broken body instead
    // of the documents set below.
    server.clearFaults();
    for (const char* body :
         {R"({"name":"projects/demo/databases/(default)/documents/player_orv_config/android"})",
          R"({"fields":{}})"}) {
        // The first document has no "fields" at all and the second an empty one; both read as a
        // document that sets nothing, which is the default record and no error.
        server.setConfigDocumentJson(body);
        EXPECT_EQ(await(service.fetchConfig()), AppRemoteConfig::defaults()) << body;
    }

    // A portal without a map value is skipped; the others keep their order.
    server.setConfigDocumentJson(R"({"fields":{"portals":{"arrayValue":{"values":[
        {"mapValue":{"fields":{"name":{"stringValue":"first"}}}},
        {"nullValue":null},
        {"mapValue":{"fields":{"name":{"stringValue":"third"}}}}]}}}})");
    // Three array values go in and two portals come out. The null between them neither fails the
    // read nor leaves an empty portal in its place, so "third" moves up to index 1.
    const auto config = await(service.fetchConfig());
    ASSERT_EQ(config.portals().size(), 2u);
    EXPECT_EQ(config.portals()[0].name(), "first");
    EXPECT_EQ(config.portals()[1].name(), "third");
}
