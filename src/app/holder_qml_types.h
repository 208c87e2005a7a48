#pragma once

// The state holders as singletons of the QML module Orv. The registry owns them for the whole
// run; QML only borrows them, and each is created the first time QML reads it. Declared here
// rather than registered at run time so that the QML tools (lint, compiler) know their types.

#include "providers_face.h"

#include "providers/config_provider.h"
#include "providers/epg_provider.h"
#include "providers/favorites_provider.h"
#include "providers/guide_provider.h"
#include "providers/list_models.h"
#include "providers/live_provider.h"
#include "providers/registry.h"
#include "providers/saved_servers.h"
#include "providers/series_provider.h"
#include "providers/server_provider.h"
#include "providers/start_choice.h"
#include "providers/vod_provider.h"
#include "services/store_thread.h"

#include <QJSEngine>
#include <QQmlEngine>

template <typename T> T* borrowedByQml(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

// The holder that `get` gives, borrowed.
template <typename T, T* (Providers::*get)()> struct RegistryHolder {
    static T* create(QQmlEngine*, QJSEngine*) { return borrowedByQml((Providers::instance().*get)()); }
};

struct ConfigProviderForeign : RegistryHolder<ConfigProvider, &Providers::config> {
    Q_GADGET
    QML_FOREIGN(ConfigProvider)
    QML_NAMED_ELEMENT(ConfigProvider)
    QML_SINGLETON
};

struct ServerProviderForeign : RegistryHolder<ServerProvider, &Providers::server> {
    Q_GADGET
    QML_FOREIGN(ServerProvider)
    QML_NAMED_ELEMENT(ServerProvider)
    QML_SINGLETON
};

struct LiveProviderForeign : RegistryHolder<LiveProvider, &Providers::live> {
    Q_GADGET
    QML_FOREIGN(LiveProvider)
    QML_NAMED_ELEMENT(LiveProvider)
    QML_SINGLETON
};

struct VodProviderForeign : RegistryHolder<VodProvider, &Providers::vod> {
    Q_GADGET
    QML_FOREIGN(VodProvider)
    QML_NAMED_ELEMENT(VodProvider)
    QML_SINGLETON
};

struct SeriesProviderForeign : RegistryHolder<SeriesProvider, &Providers::series> {
    Q_GADGET
    QML_FOREIGN(SeriesProvider)
    QML_NAMED_ELEMENT(SeriesProvider)
    QML_SINGLETON
};

struct EpgProviderForeign : RegistryHolder<EpgProvider, &Providers::epg> {
    Q_GADGET
    QML_FOREIGN(EpgProvider)
    QML_NAMED_ELEMENT(EpgProvider)
    QML_SINGLETON
};

struct FavoritesProviderForeign : RegistryHolder<FavoritesProvider, &Providers::favorites> {
    Q_GADGET
    QML_FOREIGN(FavoritesProvider)
    QML_NAMED_ELEMENT(FavoritesProvider)
    QML_SINGLETON
};

struct GuideProviderForeign : RegistryHolder<GuideProvider, &Providers::guide> {
    Q_GADGET
    QML_FOREIGN(GuideProvider)
    QML_NAMED_ELEMENT(GuideProvider)
    QML_SINGLETON
};

// The saved servers of the application's store; tapping one reconnects to it.
struct SavedServersForeign {
    Q_GADGET
    QML_FOREIGN(SavedServers)
    QML_NAMED_ELEMENT(SavedServers)
    QML_SINGLETON

public:
    static SavedServers* create(QQmlEngine*, QJSEngine*) {
        static SavedServers* list = new SavedServers([](const SavedSource& saved) {
            // Runs on by itself; the connection records its own outcome.
            [[maybe_unused]] auto running = Providers::instance().server()->reconnect(saved);
        });
        return borrowedByQml(list);
    }
};

// The Settings choice "Start with", over the application's store; the same object opens the last
// used source when the application starts.
inline StartChoice& applicationStartChoice() {
    static StartChoice* choice = new StartChoice(StoreThread::instance());
    return *choice;
}

struct StartChoiceForeign {
    Q_GADGET
    QML_FOREIGN(StartChoice)
    QML_NAMED_ELEMENT(StartChoice)
    QML_SINGLETON

public:
    static StartChoice* create(QQmlEngine*, QJSEngine*) { return borrowedByQml(&applicationStartChoice()); }
};

// What the store has to tell the user (a damaged file replaced); the thread itself stays C++'s.
struct StoreStatusForeign {
    Q_GADGET
    QML_FOREIGN(StoreThread)
    QML_NAMED_ELEMENT(StoreStatus)
    QML_SINGLETON

public:
    static StoreThread* create(QQmlEngine*, QJSEngine*) { return borrowedByQml(&StoreThread::instance()); }
};

// The holders' category lists, known to QML by their properties only.
struct RecordListModelForeign {
    Q_GADGET
    QML_FOREIGN(RecordListModel)
    QML_ANONYMOUS
};
