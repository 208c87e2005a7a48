#pragma once

#include <QQmlEngine>
#include <QString>
#include <QUrl>

// Registers the QML stand-ins for the seven state holders, their registry and the saved-server store under
// the names the application gives the real ones.
inline void registerFakeHolders() {
    const QString dir = QStringLiteral(ORV_UI_FAKES_DIR "/");
    const char* names[] = {"ConfigProvider",    "ServerProvider", "LiveProvider",
                           "VodProvider",       "SeriesProvider", "EpgProvider",
                           "FavoritesProvider", "SavedServers",   "Providers"};
    for (const char* name : names)
        qmlRegisterSingletonType(
            QUrl::fromLocalFile(dir + QStringLiteral("Fake%1.qml").arg(QLatin1String(name))), "Orv", 1, 0,
            name);
}
