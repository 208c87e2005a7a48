#include "providers/saved_servers.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "support/await.h"
#include "support/store_files.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::vector<std::pair<QString, bool>> rows(const SavedServers& list) {
    std::vector<std::pair<QString, bool>> out;
    for (int i = 0; i < list.rowCount(); ++i) {
        const QModelIndex index = list.index(i);
        out.emplace_back(list.data(index, SavedServers::nameRole).toString(),
                         list.data(index, SavedServers::lockedRole).toBool());
    }
    return out;
}

QString idAt(const SavedServers& list, int row) {
    return list.data(list.index(row), SavedServers::idRole).toString();
}

// Waits until the list shows `count` rows (it reads the store again by itself after a change).
void waitForCount(SavedServers& list, int count) {
    for (int i = 0; i < 100 && list.count() != count; ++i) {
        QEventLoop loop;
        QObject::connect(&list, &QAbstractItemModel::modelReset, &loop, &QEventLoop::quit);
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

// One list for the login and settings screens: it follows every change of the saved servers,
// including the save that the first login makes after the screens were built.
TEST(SavedServers, FollowsTheStoreShowsLockedEntriesAndReconnectsOrUnlocks) {
    QTemporaryDir dir;
    StoreThread thread(storeFilesIn(dir.path()));
    PreferencesStore store(dir.filePath(QStringLiteral("preferences.sqlite")));
    StorageService storage(thread);
    std::vector<XtreamServer> reconnected;
    SavedServers list([&](const SavedSource& s) { reconnected.push_back(s.panelRecord()); }, thread);
    await(list.load());
    EXPECT_EQ(list.count(), 0);

    await(storage.saveServer(XtreamServer("Portal - alice", "http://a", "alice", "pa")));
    waitForCount(list, 1);
    EXPECT_EQ(rows(list), (std::vector<std::pair<QString, bool>>{{"Portal - alice", false}}));

    // An entry sealed under a key this machine does not have is listed, locked.
    const std::string sealedElsewhere =
        SecretVault(dir.filePath(QStringLiteral("lost.key")), {.useKeyring = false}).seal("old");
    store.updateStringList(StorageService::savedServersKey, [&](std::vector<std::string> texts) {
        texts.push_back(R"({"name":"bob@b","url":"http://b","username":"bob","password":")" +
                        sealedElsewhere + "\"}");
        return texts;
    });
    await(list.load());
    EXPECT_EQ(rows(list),
              (std::vector<std::pair<QString, bool>>{{"Portal - alice", false}, {"bob@b", true}}));
    const QString alice = idAt(list, 0);
    const QString bob = idAt(list, 1);

    list.reconnect(bob); // locked: nothing to connect with
    EXPECT_TRUE(reconnected.empty());
    list.reconnect(alice);
    list.unlock(bob, QStringLiteral(" typed "));
    ASSERT_EQ(reconnected.size(), 2u);
    EXPECT_EQ(reconnected[0].password(), "pa");
    EXPECT_EQ(reconnected[1].url(), "http://b");
    EXPECT_EQ(reconnected[1].username(), "bob");
    EXPECT_EQ(reconnected[1].password(), " typed ");

    // Removing follows once the store is written; ids stay with their servers.
    list.removeServer(alice);
    waitForCount(list, 1);
    EXPECT_EQ(idAt(list, 0), bob);
    EXPECT_EQ(await(storage.getSavedServerEntries()).size(), 1u);
}
