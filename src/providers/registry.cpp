#include "providers/registry.h"

#include "providers/config_provider.h"
#include "providers/epg_provider.h"
#include "providers/favorites_provider.h"
#include "providers/guide_provider.h"
#include "providers/live_provider.h"
#include "providers/series_provider.h"
#include "providers/server_provider.h"
#include "providers/vod_provider.h"
#include "services/storage_service.h"

#include <QCoreApplication>

Providers::Providers() = default;

Providers::Providers(Options options) : _options(std::move(options)) {}

// Holders go in the reverse of their creation order; the connection closes its client on the way.
Providers::~Providers() {
    _guide.reset();
    _favorites.reset();
    _epg.reset();
    _series.reset();
    _vod.reset();
    _live.reset();
    _server.reset();
    _config.reset();
}

namespace {
Providers* applicationRegistry = nullptr;
}

Providers& Providers::instance() {
    if (!applicationRegistry) {
        applicationRegistry = new Providers();
        // The holders are QObjects: release them while the application object still exists.
        qAddPostRoutine([] {
            delete applicationRegistry;
            applicationRegistry = nullptr;
        });
    }
    return *applicationRegistry;
}

ConfigProvider* Providers::config() {
    if (!_config) {
        _config = _options.makeConfig ? _options.makeConfig() : std::make_unique<ConfigProvider>();
        _config->loadConfig();
    }
    return _config.get();
}

ServerProvider* Providers::server() {
    if (!_server) {
        StorageService* storage = _options.storage;
        if (!storage) {
            _ownStorage = std::make_unique<StorageService>();
            storage = _ownStorage.get();
        }
        _server = std::make_unique<ServerProvider>(*storage);
        // The full guide follows the connection: a new source starts a fetch, losing it stops.
        ServerProvider* connection = _server.get();
        QObject::connect(connection, &ServerProvider::changed, connection, [this, connection] {
            const auto source = connection->source();
            if (source.get() == _guideSource)
                return;
            _guideSource = source.get();
            if (source)
                guide()->start(source);
            else if (_guide)
                _guide->stop();
        });
    }
    return _server.get();
}

LiveProvider* Providers::live() {
    if (!_live)
        _live = std::make_unique<LiveProvider>();
    return _live.get();
}

VodProvider* Providers::vod() {
    if (!_vod)
        _vod = std::make_unique<VodProvider>();
    return _vod.get();
}

SeriesProvider* Providers::series() {
    if (!_series)
        _series = std::make_unique<SeriesProvider>();
    return _series.get();
}

EpgProvider* Providers::epg() {
    if (!_epg) {
        _epg = std::make_unique<EpgProvider>();
        // Channels the stored full guide covers are read from it instead of asking the panel.
        _epg->setStoredGuide(
            [this](const std::string& epgChannelId, const std::string& name, std::int64_t from,
                   std::int64_t to) { return guide()->coveredProgrammes(epgChannelId, name, from, to); });
    }
    return _epg.get();
}

FavoritesProvider* Providers::favorites() {
    if (!_favorites) {
        _favorites =
            _options.makeFavorites ? _options.makeFavorites() : std::make_unique<FavoritesProvider>();
        // Runs on by itself; a store that cannot be read leaves the holder empty and not loaded.
        [[maybe_unused]] auto reading = _favorites->load();
    }
    return _favorites.get();
}

GuideProvider* Providers::guide() {
    if (!_guide)
        _guide = _options.makeGuide ? _options.makeGuide() : std::make_unique<GuideProvider>();
    return _guide.get();
}

void Providers::disconnect() {
    server()->disconnect();
    live()->clear();
    vod()->clear();
    series()->clear();
    epg()->clear();
}
