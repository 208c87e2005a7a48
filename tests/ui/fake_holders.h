#pragma once

#include "build_tree.h"

#include <QQmlEngine>
#include <QString>
#include <QUrl>

// Registers the QML stand-ins for the state holders (the full guide's too), their registry and the
// saved-server store under the names the application gives the real ones. Orv.Core declares the real ones
// at version 1.0; the stand-ins take 1.1, so that the module's unversioned import finds them first. The
// module's compiled QML binds to the real holders' C++ types, so an engine with stand-ins runs the QML from
// its source instead (call this before the engine is made).
inline void registerFakeHolders() {
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    const QString dir = QString::fromStdString(orv::demo::inSourceTree("tests/ui/fakes/"));
    const char* names[] = {"ConfigProvider", "ServerProvider", "LiveProvider",      "VodProvider",
                           "SeriesProvider", "EpgProvider",    "FavoritesProvider", "SavedServers",
                           "Providers",      "GuideProvider",  "StartChoice"};
    for (const char* name : names)
        qmlRegisterSingletonType(
            QUrl::fromLocalFile(dir + QStringLiteral("Fake%1.qml").arg(QLatin1String(name))), "Orv.Core", 1,
            1, name);
}
