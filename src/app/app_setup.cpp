#include "app_setup.h"
#include "player_environment.h"
#include "services/app_paths.h"
#include "services/guide_store.h"

#include <QDir>
#include <QFontDatabase>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickStyle>

void registerAppFonts() {
    QFontDatabase::addApplicationFont(QStringLiteral(":/qt/qml/Orv/fonts/MaterialIcons-Regular.ttf"));
}

namespace {

// Pictures rarely change at the same address, so a cached copy is preferred over the network.
class CachingAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        QNetworkRequest r(request);
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, r, data);
    }
};

class DiskCacheFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit DiskCacheFactory(QString dir) : _dir(std::move(dir)) {}

    // Called from the engine's loader threads; each thread gets its own manager and cache
    // object over the same folder.
    QNetworkAccessManager* create(QObject* parent) override {
        auto* manager = new CachingAccessManager(parent);
        auto* cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(_dir);
        cache->setMaximumCacheSize(256LL * 1024 * 1024);
        manager->setCache(cache);
        return manager;
    }

private:
    const QString _dir;
};

} // namespace

void installImageDiskCache(QQmlEngine& engine, const QString& cacheDir) {
    QDir().mkpath(cacheDir);
    // The engine does not take ownership of its factory, and may call it until it is destroyed:
    // the factory is parented to nothing and lives as long as the program.
    engine.setNetworkAccessManagerFactory(new DiskCacheFactory(cacheDir));
}

void prepareApplication(QQmlEngine& engine, const QString& dataDir) {
    // Everything the application writes (store, key file, picture cache with panel data) is the
    // user's alone, whatever umask the session has; files of earlier runs are brought in line.
    claimPrivateDataDirectory(dataDir);
    // A guide download that a killed run left unfinished is of no use to anyone.
    removeAbandonedGuideDownload(GuideStore::pathIn(dataDir.toStdString()));
    registerAppFonts();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    installPlayerEnvironment();
    // Where the application's module sits in the resources (not a default import path in Qt 6.4).
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageDiskCache(engine, dataDir + QStringLiteral("/image-cache"));
}
