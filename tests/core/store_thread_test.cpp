#include "core/errors.h"
#include "services/app_paths.h"
#include "services/preferences_store.h"
#include "services/storage_service.h"
#include "services/store_thread.h"
#include "support/await.h"
#include "support/store_files.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QCoro::Task<Qt::HANDLE> threadOfAJob(StoreThread& thread) {
    QFuture<Qt::HANDLE> job = thread.run([](StoreThread::Session&) { return QThread::currentThreadId(); });
    co_return co_await job;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Sets the umask for the scope of a test, as a user's shell would.
struct Umask {
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
    mode_t previous;
};

} // namespace

TEST(StoreThread, JobsRunInOrderOnOneThreadThatIsNotTheCallers) {
    QTemporaryDir dir;
    StoreThread thread(storeFilesIn(dir.path()));
    const Qt::HANDLE first = await(threadOfAJob(thread));
    EXPECT_NE(first, QThread::currentThreadId());
    EXPECT_EQ(await(threadOfAJob(thread)), first);

    // Posted one after the other without waiting: they run, and land, in that order.
    std::vector<QFuture<void>> writes;
    for (int i = 0; i < 20; ++i)
        writes.push_back(thread.setString("k", std::to_string(i)));
    writes.back().waitForFinished();
    EXPECT_EQ(thread.getString("k").result(), "19");

    // A failure inside a job reaches the caller with its own text.
    QFuture<int> failing = thread.run([](StoreThread::Session&) -> int { throw OrvException("no way"); });
    try {
        failing.waitForFinished();
        ADD_FAILURE() << "no failure";
    } catch (const OrvException& e) {
        EXPECT_EQ(e.message(), "no way");
    }
}

// The data folder and everything the store and the vault create in it are the user's alone, even
// when the umask would let others read.
TEST(StoreThread, TheDataFolderIs0700AndItsFiles0600WhateverTheUmask) {
    Umask loose(022);
    QTemporaryDir parent;
    const QString data = parent.filePath(QStringLiteral("data"));
    {
        StoreThread thread(storeFilesIn(data));
        StorageService storage(thread);
        await(storage.saveServer(XtreamServer("n", "http://h", "u", "p"))); // store, journal, key file
        await(storage.addToHistory(WatchHistoryItem("n", "http://h/1.ts", "", true)));
        EXPECT_EQ(modeOf(data), mode_t(0700));
        for (const char* name :
             {"preferences.sqlite", "preferences.sqlite-wal", "preferences.sqlite-shm", "master.key"}) {
            const QString path = QDir(data).filePath(QLatin1String(name));
            ASSERT_TRUE(QFileInfo::exists(path)) << name;
            EXPECT_EQ(modeOf(path), mode_t(0600)) << name;
        }
    }
    // Files and folders left with looser modes (an earlier version, a cache) are brought in line.
    const QString cache = QDir(data).filePath(QStringLiteral("image-cache/data8"));
    ASSERT_TRUE(QDir().mkpath(cache));
    QFile cached(cache + QStringLiteral("/poster.d"));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.close();
    ::chmod(QFile::encodeName(cached.fileName()).constData(), 0644);
    ::chmod(QFile::encodeName(data).constData(), 0755);
    EXPECT_TRUE(securePrivateTree(data));
    EXPECT_EQ(modeOf(data), mode_t(0700));
    EXPECT_EQ(modeOf(cache), mode_t(0700));
    EXPECT_EQ(modeOf(cached.fileName()), mode_t(0600));
}

// A damaged or empty store file is kept beside a fresh store, and the user is told.
TEST(StoreThread, ADamagedOrEmptyStoreIsKeptAsideAndAFreshOneStarted) {
    struct Case {
        const char* name;
        QByteArray content;
        const char* told;
    };
    const Case cases[] = {
        {"garbage", QByteArray(8192, 'x'), "was damaged"},
        {"empty", QByteArray(), "was empty"},
        {"wrong header", QByteArray("SQLite format 2\0", 16) + QByteArray(4080, '\0'), "was damaged"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.sqlite"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        // Opened plainly, the file is refused, never taken as a new store.
        EXPECT_THROW(PreferencesStore{path}, OrvException) << c.name;

        StoreThread thread(storeFilesIn(dir.path()));
        StorageService storage(thread);
        EXPECT_TRUE(thread.notice().isEmpty());
        await(storage.saveServer(XtreamServer("n", "http://h", "u", "p")));
        EXPECT_EQ(await(storage.getSavedServers()).size(), 1u) << c.name;
        if (thread.notice().isEmpty())
            QCoro::waitFor(qCoro(&thread, &StoreThread::noticeChanged));
        EXPECT_TRUE(thread.notice().contains(QLatin1String(c.told)))
            << c.name << ": " << thread.notice().toStdString();

        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("preferences.sqlite.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_TRUE(thread.notice().contains(aside.front()));
        QFile kept(dir.filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.content) << c.name;
    }
}
