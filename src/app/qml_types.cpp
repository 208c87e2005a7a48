/*
 * Maps Qt key codes to grid steps for QML and lets only web addresses through to the desktop's URL
 * opener.
 */
#include "qml_types.h"

#include <QDesktopServices>
#include <QUrl>

int ResponsiveAccess::gridStep(int index, int count, int columns, int key) const {
    switch (key) {
    case Qt::Key_Left:
        return gridKeyStep(index, count, columns, GridKey::left);
    case Qt::Key_Right:
        return gridKeyStep(index, count, columns, GridKey::right);
    case Qt::Key_Up:
        return gridKeyStep(index, count, columns, GridKey::up);
    case Qt::Key_Down:
        return gridKeyStep(index, count, columns, GridKey::down);
    default:
        // Keys other than the arrows give the same -1 as an arrow that leaves the grid.
        return -1;
    }
}

QString AppShell::version() {
    return QStringLiteral(ORV_VERSION);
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
