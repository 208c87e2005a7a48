#pragma once

#include <QQmlAbstractUrlInterceptor>
#include <QString>
#include <QUrl>

class QQmlEngine;

// The one rule for the address of a picture (logo, poster, cover, background): pictures come from
// the network, over http or https, like streams and subtitle files. True for an absolute http(s)
// address with a host; false for local files (file:), inline data (data:), other schemes, relative
// and empty addresses.
bool isPictureAddress(const QUrl& url);

// Applies that rule to every address the window's QML resolves (every Image source passes through
// it): http(s) addresses and the application's own files (its resources that exist: pages, font)
// pass; anything else becomes an empty address, so nothing is read. A relative address has been
// made absolute against the QML file that uses it before it gets here.
class PictureAddressGuard : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl& url, DataType type) override;
};

// Registers the bundled icon font ("Material Icons") with the application.
void registerAppFonts();

// Gives the engine's network images (background picture, logos, posters) a disk cache in
// `cacheDir` (cached pictures are used without asking the network again), the trust policy of
// requests toward a source, and the picture address rule above.
void installImageDiskCache(QQmlEngine& engine, const QString& cacheDir);

// What main does between the application object and the window: style, fonts, the player, the
// module's import path and the image cache under `dataDir`. Shared with the end-to-end test so
// that it runs the application as it starts.
void prepareApplication(QQmlEngine& engine, const QString& dataDir);

// Opens the last used source at once when Settings' "Start with" chooses it and its password is at
// hand; otherwise the login screen shows as usual. Called by main once the window is loaded.
void openStartSource();
