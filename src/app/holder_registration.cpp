#include "app_setup.h"
#include "providers_face.h"

#include "providers/config_provider.h"
#include "providers/epg_provider.h"
#include "providers/favorites_provider.h"
#include "providers/guide_provider.h"
#include "providers/live_provider.h"
#include "providers/registry.h"
#include "providers/saved_servers.h"
#include "providers/series_provider.h"
#include "providers/server_provider.h"
#include "providers/vod_provider.h"
#include "services/store_thread.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {

// The registry owns the holders for the whole run; QML only borrows them. Each is created the
// first time QML reads it.
template <typename T> void registerHolder(const char* name, T* (Providers::*get)()) {
    qmlRegisterSingletonType<T>("Orv", 1, 0, name, [get](QQmlEngine*, QJSEngine*) -> QObject* {
        T* holder = (Providers::instance().*get)();
        QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
        return holder;
    });
}

} // namespace

void registerHolders() {
    registerHolder<ConfigProvider>("ConfigProvider", &Providers::config);
    registerHolder<ServerProvider>("ServerProvider", &Providers::server);
    registerHolder<LiveProvider>("LiveProvider", &Providers::live);
    registerHolder<VodProvider>("VodProvider", &Providers::vod);
    registerHolder<SeriesProvider>("SeriesProvider", &Providers::series);
    registerHolder<EpgProvider>("EpgProvider", &Providers::epg);
    registerHolder<FavoritesProvider>("FavoritesProvider", &Providers::favorites);
    registerHolder<GuideProvider>("GuideProvider", &Providers::guide);
    qmlRegisterSingletonType<ProvidersFace>(
        "Orv", 1, 0, "Providers", [](QQmlEngine*, QJSEngine*) -> QObject* { return new ProvidersFace; });
    qmlRegisterSingletonType<SavedServers>(
        "Orv", 1, 0, "SavedServers", [](QQmlEngine*, QJSEngine*) -> QObject* {
            static SavedServers* list = new SavedServers([](const XtreamServer& saved) {
                // Runs on by itself; the connection records its own outcome.
                [[maybe_unused]] auto running = Providers::instance().server()->reconnect(saved);
            });
            QJSEngine::setObjectOwnership(list, QJSEngine::CppOwnership);
            return list;
        });
    // What the store has to tell the user (a damaged file replaced); the thread itself stays C++'s.
    qmlRegisterSingletonType<StoreThread>("Orv", 1, 0, "StoreStatus",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* {
                                              StoreThread* thread = &StoreThread::instance();
                                              QJSEngine::setObjectOwnership(thread, QJSEngine::CppOwnership);
                                              return thread;
                                          });
}
