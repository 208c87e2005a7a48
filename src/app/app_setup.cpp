#include "app_setup.h"
#include "holder_qml_types.h"
#include "mouse_back.h"
#include "player_environment.h"
#include "services/app_paths.h"
#include "services/guide/guide_store.h"
#include "services/tls_trust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, r, data);
        // Pictures often come from the panel itself: a pinned panel's pictures are trusted as its
        // other requests are.
        applyTrustPolicy(reply);
        return reply;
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

bool isPictureAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (scheme == u"http" || scheme == u"https");
}

QUrl PictureAddressGuard::intercept(const QUrl& url, DataType type) {
    // Components, scripts and module files are the application's own; only plain addresses (an
    // Image's source among them) may come from outside.
    if (type != UrlString || url.isEmpty() || isPictureAddress(url))
        return url;
    if (url.scheme() == u"qrc" && QFile::exists(QLatin1Char(':') + url.path()))
        return url;
    return {};
}

void installImageDiskCache(QQmlEngine& engine, const QString& cacheDir) {
    QDir().mkpath(cacheDir);
    // The engine does not take ownership of its factory or interceptor, and may call them until it
    // is destroyed: both are parented to nothing and live as long as the program.
    engine.setNetworkAccessManagerFactory(new DiskCacheFactory(cacheDir));
    static PictureAddressGuard guard;
    engine.addUrlInterceptor(&guard);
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
    // The mouse's back button leaves every page; once for the application.
    if (QCoreApplication* app = QCoreApplication::instance();
        app && !app->findChild<MouseBackKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new MouseBackKeys(app);
}

void openStartSource() {
    // The connection shows its progress and outcome on the login screen, as a chosen saved source does.
    [[maybe_unused]] auto running = applicationStartChoice().openAtStart([](const SavedSource& saved) {
        [[maybe_unused]] auto connecting = Providers::instance().server()->reconnect(saved);
    });
}
