// Records are built with designated initializers that name only what differs from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "services/update_service.h"

#include <gtest/gtest.h>

// Checks the version comparison on its own, then the update decision built on it from a remote
// configuration. The first test passes only the offered version, and its results fit a running
// version of 1.0.0. The second shows which parts of the configuration reach UpdateInfo.
TEST(UpdateCheck, VersionComparisonTable)
{
    struct Case {
        const char* latest;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.1", true},  {"2", true},        {"1.1", true},     {"10.0.0", true},  {"1.0.0", false},
        {"1.0", false},   {"1", false},       {"0.9.9", false},  {"1.0.0.5", false}, {"1.a.0", false},
        {"abc", false},   {"", false},        {"1..1", true},    {"0.99.99", false}, {"1.0.0-beta", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateService::_isNewerVersion(c.latest), c.newer) << '"' << c.latest << '"';
}

TEST(UpdateCheck, ReadsOnlyTheDesktopRecordAndCopiesItsFlags)
{
    const AppRemoteConfig config({
        .windowsDownloadUrl = "https://dl.example/setup.exe",
        .appVersions = AppVersionsConfig({
            .android = PlatformVersionConfig({.latestVersion = "9.0.0", .forceUpdate = true}),
            .windows = PlatformVersionConfig({.latestVersion = "1.0.0", .forceUpdate = true, .updateMessage = "m"}),
        }),
    });
    const UpdateInfo info = UpdateService().checkForUpdate(config);
    // The 9.0.0 of the other platform is ignored, and forceUpdate is copied even when there is no
    // update.
    EXPECT_EQ(info, (UpdateInfo{.hasUpdate = false, .forceUpdate = true, .latestVersion = "1.0.0",
                                .updateMessage = "m", .downloadUrl = "https://dl.example/setup.exe"}));

    // An empty configuration offers no update.
    EXPECT_FALSE(UpdateService().checkForUpdate(AppRemoteConfig()).hasUpdate);
    const AppRemoteConfig newer(
        {.appVersions = AppVersionsConfig({.windows = PlatformVersionConfig({.latestVersion = "1.2.0"})})});
    EXPECT_TRUE(UpdateService().checkForUpdate(newer).hasUpdate);
}
