#pragma once

// A store thread over a store and a key file in a test's folder (no keyring), the way the
// application runs its own.
#include "services/store_thread.h"

#include <QDir>
#include <QString>

inline StoreThread::Files storeFilesIn(const QString& dir) {
    const QDir folder(dir);
    return {folder.filePath(QStringLiteral("preferences.sqlite")),
            folder.filePath(QStringLiteral("master.key")), SecretVault::Options{.useKeyring = false}};
}
