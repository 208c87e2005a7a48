#include "qml_types.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

QString AppShell::version() {
    return QStringLiteral(ORV_VERSION);
}

bool AppShell::hasComponent(const QString& fileName) const {
    if (fileName.contains(u'/') || !fileName.endsWith(QLatin1String(".qml")))
        return false;
    return QFile::exists(QStringLiteral(":/qt/qml/Orv/") + fileName);
}

bool AppShell::canOpenExternally(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool AppShell::openExternalUrl(const QString& address) const {
    const QUrl url(address, QUrl::StrictMode);
    if (!canOpenExternally(url))
        return false;
    return QDesktopServices::openUrl(url);
}
