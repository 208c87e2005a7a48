#pragma once

#include <QString>

class QQmlEngine;

// Registers the bundled icon font ("Material Icons") with the application.
void registerAppFonts();

// Gives the engine's network images (background picture, logos, posters) a disk cache in
// `cacheDir`; cached pictures are used without asking the network again.
void installImageDiskCache(QQmlEngine& engine, const QString& cacheDir);

// What main does between the application object and the window: style, fonts, the player, the
// module's import path and the image cache under `dataDir`. Shared with the end-to-end test so
// that it runs the application as it starts.
void prepareApplication(QQmlEngine& engine, const QString& dataDir);
