// The registry: each holder made once, on first use, with the work it starts at creation; and the
// disconnect that empties the catalogue and guide holders while keeping what the store holds.

#include "holders_fixture.h"

#include "providers/config_provider.h"
#include "providers/epg_provider.h"
#include "providers/favorites_provider.h"
#include "providers/guide_provider.h"
#include "providers/live_provider.h"
#include "providers/registry.h"
#include "providers/series_provider.h"
#include "providers/server_provider.h"
#include "providers/vod_provider.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "support/await.h"
#include "support/store_files.h"

#include <QCoro/QCoroSignal>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Registry, HoldersAreMadeOnceAndDisconnectEmptiesOnlyTheCatalogues) {
    QTemporaryDir dir;
    PanelServer panel(PanelOptions{.channels = 20, .movies = 10, .series = 10});
    StoreThread thread(storeFilesIn(dir.path()));
    PreferencesStore store(dir.filePath("preferences.sqlite"));
    StorageService storage(thread);
    int configsMade = 0;
    Providers providers(Providers::Options{
        .makeConfig =
            [&] {
                ++configsMade;
                const ConfigSettings settings{panel.configBaseUrl(), PanelServer::configProject, "demo"};
                return std::make_unique<ConfigProvider>(FirebaseConfigService(settings),
                                                        [&]() -> PreferencesStore& { return store; });
            },
        .makeFavorites = [&] { return std::make_unique<FavoritesProvider>(thread); },
        .makeGuide = [&] { return std::make_unique<GuideProvider>(dir.filePath("guide.sqlite")); },
        .storage = &storage,
    });
    EXPECT_EQ(configsMade, 0);

    // The configuration holder is loading as soon as it exists.
    ConfigProvider* config = providers.config();
    EXPECT_EQ(providers.config(), config);
    EXPECT_EQ(configsMade, 1);
    ASSERT_TRUE(config->isLoading());
    QCoro::waitFor(qCoro(config, &ConfigProvider::changed));
    EXPECT_FALSE(config->isLoading());
    EXPECT_FALSE(config->activePortals().empty());

    // The favourites holder reads the store as soon as it exists.
    FavoritesProvider* favorites = providers.favorites();
    if (!favorites->isLoaded())
        QCoro::waitFor(qCoro(favorites, &FavoritesProvider::changed));
    EXPECT_TRUE(favorites->isLoaded());

    ServerProvider* server = providers.server();
    EXPECT_EQ(providers.server(), server);
    // The login starts the full guide's fetch (a small guide may be stored before the login's
    // own answer is handled, so the start is watched rather than looked at afterwards).
    bool guideFetchStarted = false;
    QObject::connect(providers.guide(), &GuideProvider::changed,
                     [&] { guideFetchStarted = guideFetchStarted || providers.guide()->syncing(); });
    ASSERT_TRUE(await(server->connect(panel.baseUrl(), "demo", "demo")));
    const auto api = server->source();
    EXPECT_TRUE(guideFetchStarted);
    const long long channel = panel.catalogue().channels.front().streamId;
    await(providers.live()->loadCategories(api));
    await(providers.vod()->loadCategories(api));
    await(providers.series()->loadCategories(api));
    await(providers.epg()->loadEpg(api, channel));
    ASSERT_FALSE(providers.live()->categories()->empty());

    // The connection closes first, then the catalogue and guide holders empty, each notifying once.
    std::vector<std::string> order;
    auto record = [&order](const char* name) { return [&order, name] { order.push_back(name); }; };
    QObject::connect(server, &ServerProvider::changed, record("connection"));
    QObject::connect(providers.live(), &LiveProvider::changed, record("live"));
    QObject::connect(providers.vod(), &VodProvider::changed, record("vod"));
    QObject::connect(providers.series(), &SeriesProvider::changed, record("series"));
    QObject::connect(providers.epg(), &EpgProvider::changed, record("guide"));
    providers.disconnect();
    EXPECT_EQ(order, (std::vector<std::string>{"connection", "live", "vod", "series", "guide"}));
    EXPECT_FALSE(server->isConnected());
    EXPECT_TRUE(providers.live()->categories()->empty());
    EXPECT_TRUE(providers.vod()->categories()->empty());
    EXPECT_TRUE(providers.series()->categories()->empty());
    EXPECT_TRUE(providers.epg()->programsByStream().empty());
    EXPECT_EQ(await(storage.getSavedServers()).size(), 1u);
    EXPECT_FALSE(config->activePortals().empty());
    EXPECT_EQ(providers.config(), config);
}
