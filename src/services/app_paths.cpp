#include "services/app_paths.h"

#include <QStandardPaths>

namespace {
QString& overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

QString dataDirectory()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    const QString fromEnv = qEnvironmentVariable("ORV_DATA_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setDataDirectoryOverride(const QString& dir) { overrideDir() = dir; }
