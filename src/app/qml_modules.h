#pragma once

// The window's QML modules are linked statically; a program that loads them imports their plugins
// once, here, which registers their types and files.

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OrvCorePlugin)
Q_IMPORT_QML_PLUGIN(OrvWidgetsPlugin)
Q_IMPORT_QML_PLUGIN(OrvPlugin)
