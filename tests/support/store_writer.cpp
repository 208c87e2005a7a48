// Child process of the store's crash test: writes history entries and position updates as fast as
// it can, printing one line after each write has returned ("a N" after adding entry N, "p N" after
// storing its position), until it is killed. With COUNT and PREFIX it stops after COUNT entries, whose
// names and addresses carry PREFIX, so that several writers can share one store.
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <string>

// Waits for a write; false (with the reason on stderr) when it failed.
static bool run(QCoro::Task<void>&& task)
{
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: orv_store_writer DATA_DIR [COUNT PREFIX]\n");
        return 2;
    }
    const long long count = argc == 4 ? std::atoll(argv[2]) : -1;
    const std::string prefix = argc == 4 ? argv[3] : "";
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    PreferencesStore store(dir.filePath(QStringLiteral("preferences.sqlite")));
    SecretVault vault(dir.filePath(QStringLiteral("master.key")), {.useKeyring = false});
    StorageService storage(store, vault);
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
