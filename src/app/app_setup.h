#pragma once

#include <QString>

class QQmlEngine;

// Registers the bundled icon font ("Material Icons") with the application.
void registerAppFonts();

// Gives the engine's network images (background picture, logos, posters) a disk cache in
// `cacheDir`; cached pictures are used without asking the network again.
void installImageDiskCache(QQmlEngine& engine, const QString& cacheDir);
