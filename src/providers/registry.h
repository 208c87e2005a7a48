#pragma once

#include <functional>
#include <memory>

class ConfigProvider;
class ServerProvider;
class LiveProvider;
class VodProvider;
class SeriesProvider;
class EpgProvider;
class FavoritesProvider;
class GuideProvider;
class StorageService;

// The application-wide state holders, registered in this order: config, server, live, vod, series, epg,
// favourites. Each is created the first time it is asked for and then lives as long as the registry; the
// configuration holder starts its load and the favourites holder reads the store as soon as they are created.
class Providers {
public:
    struct Options {
        // How the configuration and favourites holders are made; empty means the application's (document
        // service from the current settings, the application's store).
        std::function<std::unique_ptr<ConfigProvider>()> makeConfig;
        std::function<std::unique_ptr<FavoritesProvider>()> makeFavorites;
        // How the full-guide holder is made; empty means one over the data folder's guide file.
        std::function<std::unique_ptr<GuideProvider>()> makeGuide;
        // Where the connection saves servers; null means the application's store and vault.
        StorageService* storage = nullptr;
    };

    Providers();
    explicit Providers(Options options);
    ~Providers();
    Providers(const Providers&) = delete;
    Providers& operator=(const Providers&) = delete;

    // The application's registry, made on first use and released when the application object goes.
    static Providers& instance();

    ConfigProvider* config();
    ServerProvider* server();
    LiveProvider* live();
    VodProvider* vod();
    SeriesProvider* series();
    EpgProvider* epg();
    FavoritesProvider* favorites();
    // The full guide: fetched after every login (and then every 12 hours), stopped on disconnect.
    GuideProvider* guide();

    // Closes the connection, then empties the live, movie, series and guide holders. Favourites, history,
    // saved servers and the configuration stay.
    void disconnect();

private:
    Options _options;
    std::unique_ptr<StorageService> _ownStorage;
    std::unique_ptr<ConfigProvider> _config;
    std::unique_ptr<ServerProvider> _server;
    std::unique_ptr<LiveProvider> _live;
    std::unique_ptr<VodProvider> _vod;
    std::unique_ptr<SeriesProvider> _series;
    std::unique_ptr<EpgProvider> _epg;
    std::unique_ptr<FavoritesProvider> _favorites;
    std::unique_ptr<GuideProvider> _guide;
    const void* _guideSource = nullptr; // the source the guide holder was last started with
};
