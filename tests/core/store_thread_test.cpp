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
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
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

namespace {

constexpr int pageSize = 4096;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// A store as the application leaves it: a saved server and a history entry written first, then
// enough other entries to fill several pages of the table; closed, so that all of it is in the file.
void writeUsedStore(const QString& dir) {
    StoreThread thread(storeFilesIn(dir));
    StorageService storage(thread);
    await(storage.saveServer(XtreamServer("Home", "http://panel.example", "u", "p")));
    await(storage.addToHistory(WatchHistoryItem("News", "http://panel.example/live/u/p/1.ts", "", true)));
    std::vector<QFuture<void>> writes;
    for (int i = 0; i < 150; ++i)
        writes.push_back(
            thread.setString("filler-" + std::to_string(1000 + i), std::string(300, char('a' + i % 26))));
    writes.back().waitForFinished();
}

// The table's leaf pages in key order (the order its rows were written), by page number.
std::vector<int> tableLeaves(const QString& path) {
    std::vector<int> pages;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("layout"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'preferences' AND "
                                      "pagetype = 'leaf' ORDER BY path"));
            while (query.next())
                pages.push_back(query.value(0).toInt());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("layout"));
    return pages;
}

QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    std::mt19937 random(7);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// The damaged file's shapes, made from a used store (or from nothing).
enum class Shape { Garbage, Empty, WrongHeader, Truncated, RandomPage };

QByteArray damaged(Shape shape, const QByteArray& store, const std::vector<int>& leaves) {
    switch (shape) {
    case Shape::Garbage:
        return QByteArray(8192, 'x');
    case Shape::Empty:
        return {};
    case Shape::WrongHeader:
        return QByteArray("SQLite format 2\0", 16) + store.mid(16);
    case Shape::Truncated: // cut before the last page of the table
        return store.left(qsizetype(leaves.back() - 1) * pageSize);
    case Shape::RandomPage: {
        QByteArray bytes = store;
        bytes.replace(qsizetype(leaves.back() - 1) * pageSize, pageSize, randomBytes(pageSize));
        return bytes;
    }
    }
    return {};
}

// The notice, once it has arrived (empty when none comes).
QString noticeOf(StoreThread& thread) {
    if (thread.notice().isEmpty()) {
        QEventLoop loop;
        QObject::connect(&thread, &StoreThread::noticeChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit); // only ends a wait for a notice that never comes
        loop.exec();
    }
    return thread.notice();
}

} // namespace

// A damaged or empty store file is kept beside a fresh store, the user is told, and what can still
// be read of it is carried over.
TEST(StoreThread, ADamagedStoreIsKeptAsideAndWhatCanBeReadCarriedOver) {
    struct Case {
        const char* name;
        Shape shape;
        const char* told;
        bool carried; // the saved server and the history come back
    };
    const Case cases[] = {
        {"garbage", Shape::Garbage, "was damaged", false},
        {"empty", Shape::Empty, "was empty", false},
        {"wrong header", Shape::WrongHeader, "was damaged", false},
        {"truncated", Shape::Truncated, "was carried over", true},
        {"random page", Shape::RandomPage, "was carried over", true},
    };
    // Written once; each case damages a copy at a path this run has not opened yet, as a damaged
    // file is met at the start of a run.
    QTemporaryDir used;
    writeUsedStore(used.path());
    const QString usedPath = used.filePath(QStringLiteral("preferences.sqlite"));
    ASSERT_FALSE(QFile::exists(usedPath + QStringLiteral("-wal")));
    const std::vector<int> leaves = tableLeaves(usedPath);
    ASSERT_GE(leaves.size(), 3u);
    ASSERT_LT(*std::max_element(leaves.begin(), leaves.end() - 1), leaves.back())
        << "the last page of the table is the file's last leaf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.sqlite"));
        ASSERT_TRUE(QFile::copy(used.filePath(QStringLiteral("master.key")),
                                dir.filePath(QStringLiteral("master.key"))));
        const QByteArray content = damaged(c.shape, contentOf(usedPath), leaves);
        writeFile(path, content);

        StoreThread thread(storeFilesIn(dir.path()));
        StorageService storage(thread);
        EXPECT_TRUE(thread.notice().isEmpty());
        const auto servers = await(storage.getSavedServers());
        const auto history = await(storage.getWatchHistory());
        EXPECT_EQ(servers.size(), c.carried ? 1u : 0u);
        EXPECT_EQ(history.size(), c.carried ? 1u : 0u);
        const QString notice = noticeOf(thread);
        EXPECT_TRUE(notice.contains(QLatin1String(c.told))) << notice.toStdString();

        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("preferences.sqlite.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(notice.contains(aside.front()));
        EXPECT_TRUE(contentOf(dir.filePath(aside.front())) == content) << "kept as it was";
        EXPECT_EQ(modeOf(dir.filePath(aside.front())), mode_t(0600));

        // The fresh store works, and is the one the next run opens without a word.
        await(storage.saveServer(XtreamServer("Other", "http://other.example", "u", "p")));
        EXPECT_EQ(await(storage.getSavedServers()).size(), c.carried ? 2u : 1u);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.rescue*")}, QDir::Files), QStringList());
    }
}

// Damage that the first open of the run did not see (it happened later, or a second store thread
// opens the file) is found by the first read that meets it, and handled the same way.
TEST(StoreThread, DamageMetByALaterReadIsHandledAsAtOpen) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.sqlite"));
    writeUsedStore(dir.path()); // this run's first open of the file, which was whole then
    const std::vector<int> leaves = tableLeaves(path);
    ASSERT_GE(leaves.size(), 3u);
    // Another store on the same file (the window's own), open before the damage and after it.
    PreferencesStore window(path);
    const QByteArray content = damaged(Shape::RandomPage, contentOf(path), leaves);
    writeFile(path, content);

    StoreThread thread(storeFilesIn(dir.path()));
    StorageService storage(thread);
    EXPECT_EQ(await(storage.getSavedServers()).size(), 1u); // its page is whole
    EXPECT_TRUE(thread.notice().isEmpty());
    // The last entry written is on the damaged page.
    EXPECT_EQ(thread.getString("filler-1149").result(), std::nullopt);
    EXPECT_EQ(thread.getString("filler-1000").result(), std::string(300, 'a'));
    const QString notice = noticeOf(thread);
    EXPECT_TRUE(notice.contains(QLatin1String("was carried over"))) << notice.toStdString();
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("preferences.sqlite.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(contentOf(dir.filePath(aside.front())) == content);
    EXPECT_EQ(await(storage.getSavedServers()).size(), 1u);
    EXPECT_EQ(await(storage.getWatchHistory()).size(), 1u);

    // The window's store follows to the fresh file, where what it writes is seen.
    window.setString("window", "1");
    EXPECT_EQ(window.getString("filler-1000"), std::string(300, 'a'));
    EXPECT_EQ(thread.getString("window").result(), "1");
}
