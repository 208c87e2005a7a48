// Child process of the store tests, a second window of the application on the same data folder.
//
//   orv_store_writer DIR [COUNT PREFIX]   writes history entries and position updates as fast as it
//       can, printing one line after each write has returned ("a N" after adding entry N, "p N" after
//       storing its position), until it is killed; with COUNT and PREFIX it stops after COUNT
//       entries, whose names and addresses carry PREFIX, so that several writers can share one store.
//   orv_store_writer DIR favorites COUNT FIRST   marks channels FIRST .. FIRST+COUNT-1 as favourites,
//       one toggle at a time, printing "f ID" after each.
//   orv_store_writer DIR hold   takes the store's write lock, prints "held" and keeps it until its
//       input closes.
#include "providers/favorites_provider.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "support/store_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <string>

// This helper is started and stopped by tests that check the store, not its exit. Under
// LeakSanitizer it sometimes reported OpenSSL's own per-thread state at exit (the stack ends in
// libcrypto), failing those tests; the same store code runs leak-checked inside the test programs.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

// Waits for a write; false (with the reason on stderr) when it failed.
static bool run(QCoro::Task<void>&& task) {
    bool ok = false;
    QCoro::waitFor([](QCoro::Task<void> write, bool& ok) -> QCoro::Task<void> {
        try {
            co_await std::move(write);
            ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }(std::move(task), ok));
    return ok;
}

static int hold(const QDir& dir) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(dir.filePath(QStringLiteral("preferences.sqlite")));
        if (!db.open())
            return 1;
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return 1;
        std::printf("held\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        query.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    return 0;
}

static int favorites(const QDir& dir, long long count, long long first) {
    StoreThread thread(storeFilesIn(dir.path()));
    FavoritesProvider favorites(thread);
    if (!run(favorites.load()))
        return 1;
    for (long long id = first; id < first + count; ++id) {
        if (!run(favorites.toggle(FavoriteItem(id, "Channel " + std::to_string(id), "", FavoriteType::live))))
            return 1;
        std::printf("f %lld\n", id);
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool history = argc == 2 || (argc == 4 && std::string(argv[2]) != "favorites");
    if (argc < 2 || (!history && !(argc == 3 && std::string(argv[2]) == "hold") &&
                     !(argc == 5 && std::string(argv[2]) == "favorites"))) {
        std::fprintf(stderr, "usage: orv_store_writer DIR [COUNT PREFIX | favorites COUNT FIRST | hold]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (argc == 3)
        return hold(dir);
    if (argc == 5)
        return favorites(dir, std::atoll(argv[3]), std::atoll(argv[4]));
    const long long count = argc == 4 ? std::atoll(argv[2]) : -1;
    const std::string prefix = argc == 4 ? argv[3] : "";
    StoreThread thread(storeFilesIn(dir.path()));
    StorageService storage(thread);
    for (long long i = 1; count < 0 || i <= count; ++i) {
        const std::string url = "http://127.0.0.1/movie/u/p/" + prefix + std::to_string(i) + ".mp4";
        if (!run(storage.addToHistory(
                WatchHistoryItem("entry " + prefix + std::to_string(i), url, "", false, {}, i))))
            return 1;
        std::printf("a %lld\n", i);
        std::fflush(stdout);
        if (!run(storage.updatePosition(url, i * 10)))
            return 1;
        std::printf("p %lld\n", i);
        std::fflush(stdout);
    }
}
