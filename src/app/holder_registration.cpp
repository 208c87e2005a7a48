#include "app_setup.h"
#include "server_store.h"

#include "providers/config_provider.h"
#include "providers/epg_provider.h"
#include "providers/favorites_provider.h"
#include "providers/live_provider.h"
#include "providers/series_provider.h"
#include "providers/vod_provider.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {

// The holders live as long as the program; QML only borrows them.
template <typename T>
QObject* lend(T* holder)
{
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}

template <typename T, typename Make>
void registerHolder(const char* name, Make make)
{
    qmlRegisterSingletonType<T>("Orv", 1, 0, name, [make](QQmlEngine*, QJSEngine*) -> QObject* {
        static T* holder = make();
        return lend(holder);
    });
}

} // namespace

void registerHolders()
{
    registerHolder<ConfigProvider>("ConfigProvider", [] {
        auto* holder = new ConfigProvider();
        holder->loadConfig();
        return holder;
    });
    registerHolder<LiveProvider>("LiveProvider", [] { return new LiveProvider(); });
    registerHolder<VodProvider>("VodProvider", [] { return new VodProvider(); });
    registerHolder<SeriesProvider>("SeriesProvider", [] { return new SeriesProvider(); });
    registerHolder<EpgProvider>("EpgProvider", [] { return new EpgProvider(); });
    registerHolder<FavoritesProvider>("FavoritesProvider", [] {
        auto* holder = new FavoritesProvider();
        holder->load();
        return holder;
    });
    registerHolder<ServerStore>("ServerStore", [] { return new ServerStore({}); });
}
