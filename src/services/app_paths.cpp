/*
 * Chooses the application's data folder and closes it to other users through POSIX modes.
 * claimPrivateDataDirectory narrows the process umask first and then has securePrivateTree create
 * the folder and walk what is in it. Failures are returned as false, not thrown.
 */
#include "services/app_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}

bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
} // namespace

QString dataDirectory() {
    if (!overrideDir().isEmpty())
        return overrideDir();
    // A variable that is set but empty counts as not set.
    const QString fromEnv = qEnvironmentVariable("ORV_DATA_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setDataDirectoryOverride(const QString& dir) {
    overrideDir() = dir;
}

// Only the last folder is set to 0700; parents created on the way keep the mode mkpath gave them.
bool makePrivateDirectory(const QString& dir) {
    return QDir().mkpath(dir) && setMode(dir, S_IRWXU);
}

// Without O_TRUNC, an existing file keeps its contents.
bool makePrivateFile(const QString& path) {
    // O_CREAT with 0600 is never wider than asked, whatever the umask; chmod covers an older file.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

bool securePrivateTree(const QString& dir) {
    if (!makePrivateDirectory(dir))
        return false;
    bool ok = true;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Tested first, because isDir and isFile answer for a link's target.
        if (info.isSymLink())
            continue; // not ours to change, and not followed
        // setMode stands before `&& ok`, so one failure is remembered but the remaining entries
        // are still changed.
        if (info.isDir())
            ok = setMode(info.filePath(), S_IRWXU) && ok;
        else if (info.isFile())
            ok = setMode(info.filePath(), S_IRUSR | S_IWUSR) && ok;
    }
    return ok;
}

bool claimPrivateDataDirectory(const QString& dir) {
    ::umask(077);
    return securePrivateTree(dir);
}
