// Child process of the store's crash test: writes history entries and position updates as fast as
// it can, printing one line after each write has returned ("a N" after adding entry N, "p N" after
// storing its position), until it is killed.
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orv_store_writer DATA_DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    PreferencesStore store(dir.filePath(QStringLiteral("preferences.sqlite")));
    SecretVault vault(dir.filePath(QStringLiteral("master.key")), {.useKeyring = false});
    StorageService storage(store, vault);
    for (long long i = 1;; ++i) {
        const std::string url = "http://127.0.0.1/movie/u/p/" + std::to_string(i) + ".mp4";
        QCoro::waitFor(storage.addToHistory(WatchHistoryItem("entry " + std::to_string(i), url, "", false, {}, i)));
        std::printf("a %lld\n", i);
        std::fflush(stdout);
        QCoro::waitFor(storage.updatePosition(url, i * 10));
        std::printf("p %lld\n", i);
        std::fflush(stdout);
    }
}
