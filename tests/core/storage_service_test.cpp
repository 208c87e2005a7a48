/*
 * Runs StorageService against a preferences database in a temporary folder and checks both what it
 * returns and what it leaves on disk. Calls go through the service and are awaited before the next
 * step, while a second connection to the same file plants older or damaged entries and reads the
 * raw texts. Saved servers and watch history are two lists under separate keys, and the tests
 * cover their order, replacement, sealing and failure rules. The last test needs no store and
 * checks the history record's JSON alone.
 */
#include "core/errors.h"
#include "core/iso_time.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "support/await.h"
#include "support/await_failure.h"
#include "support/store_files.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so every one starts with an empty folder and no
// stored lists.
class Storage : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The folder has to exist before the
    // two connections open their files in it and has to outlive them, and the thread has to
    // outlive the service that was given it.
    QTemporaryDir dir;
    StoreThread thread{storeFilesIn(dir.path())};
    // The test's own connection to the same file, for looking at and planting stored texts.
    PreferencesStore store{dir.filePath(QStringLiteral("preferences.sqlite"))};
    StorageService storage{thread};

    static XtreamServer server(std::string name, std::string url, std::string user, std::string password) {
        return XtreamServer(std::move(name), std::move(url), std::move(user), std::move(password));
    }
    std::vector<std::string> names(const std::vector<XtreamServer>& servers) {
        std::vector<std::string> out;
        for (const auto& s : servers)
            out.push_back(s.name());
        return out;
    }
    // The name is derived from the address, so a list of names also tells which streams are
    // present. The default position 0 reads back as no position.
    static WatchHistoryItem item(const std::string& url, long long position = 0) {
        return WatchHistoryItem("n " + url, url, "", false, std::nullopt, position);
    }
    std::vector<std::string> historyNames() {
        std::vector<std::string> out;
        for (const auto& i : await(storage.getWatchHistory()))
            out.push_back(i.name());
        return out;
    }
    // Every byte of every file in the data folder (database, journal, key file).
    QByteArray allFileBytes() {
        QByteArray all;
        // Hidden files are left out by QDirIterator unless asked for, and a search that skipped
        // one could miss a secret stored there.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened is passed over silently, so a caller looking for the
            // absence of a text should first check that something was read.
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }
};

} // namespace

TEST_F(Storage, SavingReplacesTheSameUrlAndUsernameAndPutsItFirst) {
    await(storage.saveServer(server("A", "http://a", "u", "p1")));
    await(storage.saveServer(server("B", "http://b", "u", "p2")));
    await(storage.saveServer(server("A2", "http://a", "u", "p3")));     // same account: replaced
    await(storage.saveServer(server("A3", "http://a", "other", "p4"))); // other username: added
    await(storage.saveServer(server("A4", "http://A", "u", "p5")));     // case counts
    const auto saved = await(storage.getSavedServers());
    // The newest save comes first. A2 took the place of A, which had the same address and
    // username, while A3 and A4 each differ in one of the two and became entries of their own.
    EXPECT_EQ(names(saved), (std::vector<std::string>{"A4", "A3", "A2", "B"}));
    EXPECT_EQ(saved[2].password(), "p3");
    // The record was passed in without a time; saving stamps it, and that stamp drives the order
    // of the list.
    EXPECT_TRUE(saved[2].lastUsed());

    // Removal matches on address and username alone, so a different name and an empty password
    // still find A2. Removing an account that is not in the list changes nothing and is no
    // failure.
    await(storage.removeServer(server("whatever", "http://a", "u", "")));
    EXPECT_EQ(names(await(storage.getSavedServers())), (std::vector<std::string>{"A4", "A3", "B"}));
    await(storage.removeServer(server("x", "http://nowhere", "u", "")));
    EXPECT_EQ(names(await(storage.getSavedServers())), (std::vector<std::string>{"A4", "A3", "B"}));
}

// Saved servers are saved sources: an entry stored before sources had kinds is read as a panel
// (its trust and stream base kept), and the next write keeps it whole with its kind. A kind this
// version does not know is a damaged entry.
TEST_F(Storage, AnEntryStoredBeforeSourcesHadKindsIsReadAsAPanel) {
    store.setStringList(StorageService::savedServersKey,
                        {R"({"name":"Orv Demo - demo","url":"https://p.example","username":"demo",)"
                         R"("password":"clear-pw","streamBaseUrl":"https://cdn.example:443",)"
                         R"("lastUsed":"2024-05-01T10:00:00.000","certificateSha256":"AB:CD"})"});
    auto entries = await(storage.getSavedSourceEntries());
    ASSERT_EQ(entries.size(), 1u);
    const SavedSource& old = entries[0].source;
    EXPECT_EQ(old.kind(), SavedSource::Kind::Panel);
    EXPECT_EQ(old.name(), "Orv Demo - demo");
    EXPECT_EQ(old.secret(), "clear-pw");
    EXPECT_EQ(old.pinnedCertificate(), "AB:CD");
    EXPECT_EQ(old.panelRecord().streamBaseUrl(), "https://cdn.example:443");
    EXPECT_FALSE(entries[0].locked);

    // Saving an unrelated server writes the whole list again, which is what gives the old entry
    // its kind.
    await(storage.saveServer(server("Other", "http://o", "u", "p")));
    const auto texts = store.getStringList(StorageService::savedServersKey);
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& text : texts)
        EXPECT_EQ(nlohmann::json::parse(text).value("kind", ""), "panel") << text;
    entries = await(storage.getSavedSourceEntries());
    ASSERT_EQ(entries.size(), 2u);
    // The old entry is now second because its last use in 2024 lies before the save just made. Its
    // pin and password must come through the rewrite unchanged.
    EXPECT_EQ(entries[1].source.pinnedCertificate(), "AB:CD");
    EXPECT_EQ(entries[1].source.secret(), "clear-pw");

    // One entry of an unknown kind fails the whole read; it is not skipped, so a later write
    // cannot drop it unnoticed.
    store.setStringList(StorageService::savedServersKey, {R"({"name":"x","url":"u","kind":"satellite"})"});
    EXPECT_THROW(await(storage.getSavedSourceEntries()), OrvException);
}

TEST_F(Storage, ServersWithoutLastUseSortAsIfUsedAtTheStartOf2000) {
    // The two dated entries lie one second on either side of the start of 2000. A null time and an
    // unparsable one both count as that moment, so they land between the two and, being equal,
    // keep their stored order.
    store.setStringList(StorageService::savedServersKey,
                        {R"({"name":"old","url":"o","lastUsed":"1999-12-31T23:59:59.000"})",
                         R"({"name":"never","url":"n","lastUsed":null})",
                         R"({"name":"unparsable","url":"x","lastUsed":"soon"})",
                         R"({"name":"recent","url":"r","lastUsed":"2000-01-01T00:00:01.000"})"});
    EXPECT_EQ(names(await(storage.getSavedServers())),
              (std::vector<std::string>{"recent", "never", "unparsable", "old"}));
}

TEST_F(Storage, PasswordsAreStoredSealedAndOlderClearTextIsUpgradedAtTheNextWrite) {
    store.setStringList(StorageService::savedServersKey,
                        {R"({"name":"old","url":"http://o","username":"u","password":"clear-secret-1"})"});
    EXPECT_EQ(await(storage.getSavedServers()).at(0).password(), "clear-secret-1");
    // Looks at the raw text: reading accepts a clear password but does not seal it on the way.
    EXPECT_NE(store.getString(StorageService::savedServersKey)->find("clear-secret-1"), std::string::npos)
        << "a read rewrites nothing";

    // The save concerns another account, yet it rewrites the full list and so seals the old
    // password too.
    await(storage.saveServer(server("new", "http://n", "u", "sealed-secret-2")));
    const auto texts = store.getStringList(StorageService::savedServersKey);
    ASSERT_EQ(texts.size(), 2u);
    for (const auto& text : texts) {
        const auto json = nlohmann::json::parse(text);
        EXPECT_TRUE(SecretVault::isSealed(json["password"].get<std::string>())) << text;
    }
    const auto saved = await(storage.getSavedServers());
    EXPECT_EQ(saved.at(0).password(), "sealed-secret-2");
    // The old entry has no last use and sorts behind the new one. Its password has to open to the
    // same text after being sealed.
    EXPECT_EQ(saved.at(1).password(), "clear-secret-1");
    EXPECT_EQ(saved.at(1).name(), "old");
}

TEST_F(Storage, NoFileInTheDataFolderHoldsAPasswordOrAStreamAddress) {
    // Older entries in the clear, then ordinary use: saving servers, playing, storing positions.
    store.setStringList(StorageService::savedServersKey,
                        {R"({"name":"old","url":"http://o","username":"u","password":"legacy-pass-77"})"});
    // The address of a stream carries the username and password in its path, so a history entry in
    // the clear gives away the password just as a saved server does.
    store.setStringList(
        StorageService::watchHistoryKey,
        {R"({"name":"x","streamUrl":"http://o/movie/u/legacy-pass-77/1.mkv","isLive":false})"});
    const auto s = server("Demo", "http://127.0.0.1:8080", "demo", "hunter2-pass");
    await(storage.saveServer(s));
    // Same address and username as the planted entry, so this replaces it; its clear text must be
    // gone from the files and not just from the list.
    await(storage.saveServer(server("Other", "http://o", "u", "legacy-pass-77")));
    // Sixty entries exceed the fifty that are kept, so entries are dropped as well as added and
    // rewritten. SQLite can leave the bytes of replaced rows in its file or journal, which is why
    // the files themselves are searched below.
    for (int id = 1; id <= 60; ++id) {
        await(storage.addToHistory(WatchHistoryItem("Movie", s.vodStreamUrl(id, "mp4"), "", false)));
        await(storage.updatePosition(s.vodStreamUrl(id, "mp4"), 1000 * id));
    }
    // Shows that the writes took place (60 * 1000 = 60000) before their traces are looked for.
    EXPECT_EQ(await(storage.getLastPosition(s.vodStreamUrl(60, "mp4"))), 60000);

    const QByteArray bytes = allFileBytes();
    // With no bytes read, each search below would pass without proving anything.
    ASSERT_FALSE(bytes.isEmpty());
    // The last needle includes the start of the path, so the panel's bare address does not count
    // as a stream address.
    for (const char* needle : {"hunter2-pass", "legacy-pass-77", "/movie/demo/", "127.0.0.1:8080/movie"})
        EXPECT_EQ(bytes.indexOf(needle), -1) << needle;
}

TEST_F(Storage, HistoryKeepsFiftyNewestAndMovesARepeatToTheFront) {
    // Each entry's position equals its number, so a later lookup tells exactly which entry it
    // found.
    for (int i = 1; i <= 50; ++i)
        await(storage.addToHistory(item("http://h/" + std::to_string(i), i)));
    EXPECT_EQ(store.getStringList(StorageService::watchHistoryKey).size(), 50u);
    await(storage.addToHistory(item("http://h/51")));
    auto history = historyNames();
    ASSERT_EQ(history.size(), 50u);
    // The 51st entry pushes out the oldest, number 1, which leaves 51 at the front and 2 at the
    // back.
    EXPECT_EQ(history.front(), "n http://h/51");
    EXPECT_EQ(history.back(), "n http://h/2");

    EXPECT_EQ(await(storage.getLastPosition("http://h/10")), 10);
    // The repeat replaces the earlier entry, position included: the size stays at 50, the name
    // occurs once, and the stored 10 gives way to 0.
    await(storage.addToHistory(item("http://h/10", 0)));
    history = historyNames();
    EXPECT_EQ(history.size(), 50u);
    EXPECT_EQ(history.front(), "n http://h/10");
    EXPECT_EQ(std::count(history.begin(), history.end(), "n http://h/10"), 1);
    EXPECT_EQ(await(storage.getLastPosition("http://h/10")), std::nullopt) << "position 0 is no position";
    EXPECT_EQ(await(storage.getLastPosition("http://h/1")), std::nullopt) << "dropped";
}

TEST_F(Storage, UpdatePositionKeepsThePlaceAndWritesNothingForAnUnknownStream) {
    // A fixed time in the past makes it visible which entries get a new time.
    const QDateTime earlier(QDate(2024, 1, 1), QTime(12, 0), Qt::LocalTime);
    // Each addition goes to the front, so the list reads a, b, c and the entry updated below sits
    // in the middle.
    for (const char* url : {"http://h/c", "http://h/b", "http://h/a"})
        await(storage.addToHistory(WatchHistoryItem(url, url, "", false, earlier, 5)));
    await(storage.updatePosition("http://h/b", 7000));
    const auto history = await(storage.getWatchHistory());
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[1].name(), "http://h/b");
    EXPECT_EQ(history[1].positionMs(), 7000);
    // Only the updated entry gets a new time. It is now the most recent one but stays second, so
    // the history follows its stored order and is not sorted by time.
    EXPECT_GT(history[1].watchedAt(), earlier);
    EXPECT_EQ(history[0].watchedAt(), earlier);

    // The raw texts are compared, since a write that changed no position could still alter an
    // entry, for example by digesting an address.
    const auto before = store.getString(StorageService::watchHistoryKey);
    await(storage.updatePosition("http://h/unknown", 1));
    EXPECT_EQ(store.getString(StorageService::watchHistoryKey), before);
}

TEST_F(Storage, OlderPlainAddressesMatchAndAreDigestedAtTheNextWrite) {
    // The first entry lacks imageUrl and positionMs, which read as empty and 0; the second lacks
    // watchedAt.
    store.setStringList(
        StorageService::watchHistoryKey,
        {R"({"name":"plain","streamUrl":"http://h/live/u/p/1.ts","isLive":true,"watchedAt":"2024-01-01T00:00:00.000"})",
         R"({"name":"other","streamUrl":"http://h/2.ts","isLive":false,"positionMs":9})"});
    const auto read = await(storage.getWatchHistory());
    EXPECT_EQ(read[0].imageUrl(), "");
    EXPECT_EQ(read[0].positionMs(), 0);
    EXPECT_EQ(read[1].positionMs(), 9);
    EXPECT_EQ(await(storage.getLastPosition("http://h/2.ts")), 9);

    // One update rewrites the whole list, so the address of the untouched second entry has to
    // disappear from the stored text as well.
    await(storage.updatePosition("http://h/live/u/p/1.ts", 1234));
    const auto stored = store.getString(StorageService::watchHistoryKey).value();
    EXPECT_EQ(stored.find("http://"), std::string::npos) << stored;
    EXPECT_EQ(stored.find(sha256Hex("http://h/live/u/p/1.ts")), std::string::npos) << "keyed, not plain";
    EXPECT_NE(stored.find("\"h1:"), std::string::npos) << stored;
    // The caller still passes the plain address; the lookup has to match it against the digest now
    // stored.
    EXPECT_EQ(await(storage.getLastPosition("http://h/live/u/p/1.ts")), 1234);
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"plain", "other"}));
}

TEST_F(Storage, UndecodableEntriesFailTheOperationAndAreLeftAsTheyAre) {
    struct Case {
        const char* key;
        std::string text;
    };
    // For each list: text that is not JSON, then values of the wrong shape or type. A position of
    // 1.5 is refused and not rounded.
    const Case cases[] = {
        {StorageService::savedServersKey, "{not json"},
        {StorageService::savedServersKey, "[1]"},
        {StorageService::savedServersKey, R"({"url":5})"},
        {StorageService::watchHistoryKey, "nope"},
        {StorageService::watchHistoryKey, R"({"name":1,"streamUrl":"s","isLive":false})"},
        {StorageService::watchHistoryKey, R"({"name":"n","streamUrl":"s","isLive":"yes"})"},
        {StorageService::watchHistoryKey, R"({"name":"n","streamUrl":"s","isLive":false,"positionMs":1.5})"},
    };
    for (const auto& c : cases) {
        // A readable entry goes first, to show that the damaged one is neither skipped nor allowed
        // to yield a partial list. Wrapping one side in std::string compares the key texts and not
        // their pointers.
        const std::string good = c.key == std::string(StorageService::savedServersKey)
                                     ? R"({"name":"good","url":"g"})"
                                     : R"({"name":"good","streamUrl":"g","isLive":false})";
        store.setStringList(c.key, {good, c.text});
        const auto before = store.getString(c.key);
        if (c.key == std::string(StorageService::savedServersKey)) {
            // Writes have to fail as well as reads: saving a list without the entry that could not
            // be decoded would delete it for good.
            EXPECT_TRUE(awaitFailure(storage.getSavedServers())) << c.text;
            EXPECT_TRUE(awaitFailure(storage.saveServer(server("n", "http://n", "u", "p")))) << c.text;
            EXPECT_TRUE(awaitFailure(storage.removeServer(server("n", "g", "", "")))) << c.text;
        } else {
            EXPECT_TRUE(awaitFailure(storage.getWatchHistory())) << c.text;
            EXPECT_TRUE(awaitFailure(storage.addToHistory(item("http://x")))) << c.text;
            // The entry for this address is readable, yet the damaged neighbour still stops the
            // update, because the whole list would be written back.
            EXPECT_TRUE(awaitFailure(storage.updatePosition("g", 5))) << c.text;
            EXPECT_TRUE(awaitFailure(storage.getLastPosition("g"))) << c.text;
        }
        EXPECT_EQ(store.getString(c.key), before) << c.text;
        // All cases share one database, so the damaged list is cleared before the next one.
        store.remove(c.key);
    }
}

// The keyring was reset (or the key file lost): entries sealed under the old key cannot be opened.
TEST_F(Storage, EntriesSealedUnderALostKeyShowLockedAndStrandNothing) {
    // A vault on its own key file, with the keyring switched off, seals under a key that the
    // service under test does not use.
    const std::string sealedElsewhere =
        SecretVault(dir.filePath(QStringLiteral("lost.key")), {.useKeyring = false}).seal("old-pass");
    const std::string lockedText = R"({"name":"lost","url":"http://l","username":"u","password":")" +
                                   sealedElsewhere + R"(","lastUsed":"2024-01-02T00:00:00.000"})";
    // Carries the mark of a sealed value but a body that cannot be opened, which has to end as a
    // locked entry and not as a failed read.
    const std::string damagedText =
        R"({"name":"damaged","url":"http://d","username":"u","password":"enc:v1:broken!"})";
    await(storage.saveServer(server("kept", "http://k", "u", "kept-pass")));
    store.updateStringList(StorageService::savedServersKey, [&](std::vector<std::string> texts) {
        texts.push_back(lockedText);
        texts.push_back(damagedText);
        return texts;
    });

    auto entries = await(storage.getSavedServerEntries());
    ASSERT_EQ(entries.size(), 3u);
    // The order follows the last use: kept was saved just now, lost dates from 2024, and damaged
    // has no time and counts as the start of 2000.
    EXPECT_EQ(entries[0].server.name(), "kept");
    EXPECT_FALSE(entries[0].locked);
    EXPECT_EQ(entries[0].server.password(), "kept-pass");
    EXPECT_EQ(entries[1].server.name(), "lost");
    EXPECT_TRUE(entries[1].locked);
    // A locked entry reports an empty password, so the flag is what tells it apart from an account
    // saved without one.
    EXPECT_EQ(entries[1].server.password(), "");
    EXPECT_TRUE(entries[2].locked);
    // Only usable records reach a reconnect.
    EXPECT_EQ(names(await(storage.getSavedServers())), (std::vector<std::string>{"kept"}));

    // Later saves work and leave a locked entry exactly as stored (it may open again elsewhere).
    await(storage.saveServer(server("new", "http://n", "u", "new-pass")));
    const auto texts = store.getStringList(StorageService::savedServersKey);
    // The search compares the entire text: opening and sealing again, or writing an empty
    // password, would destroy the only copy of the sealed value.
    EXPECT_NE(std::find(texts.begin(), texts.end(), lockedText), texts.end());
    EXPECT_EQ(names(await(storage.getSavedServers())), (std::vector<std::string>{"new", "kept"}));

    // Typing the password again replaces the locked entry; deleting removes one.
    await(storage.saveServer(server("lost again", "http://l", "u", "typed-pass")));
    await(storage.removeServer(server("", "http://d", "u", "")));
    entries = await(storage.getSavedServerEntries());
    // What remains is lost again, new and kept; both locked entries are gone.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].server.name(), "lost again");
    EXPECT_FALSE(entries[0].locked);
    EXPECT_EQ(entries[0].server.password(), "typed-pass");
    for (const auto& e : entries)
        EXPECT_FALSE(e.locked) << e.server.name();
}

// Entries of earlier versions identify their stream by a plain SHA-256 digest of the address,
// which a dictionary run reverses offline. They are found, and rewritten keyed on first use.
TEST_F(Storage, APlainDigestIsReadAndMigratedToTheKeyedDigestOnFirstUse) {
    const std::string url = "http://h/movie/user/secret/7.mp4";
    const std::string plain = sha256Hex(url);
    // Unlike a plain address, a digest cannot be keyed at just any write, because the address
    // cannot be worked out from it. Such an entry has to wait until a call supplies its address.
    store.setStringList(StorageService::watchHistoryKey,
                        {R"({"name":"old","streamUrl":")" + plain + R"(","isLive":false,"positionMs":4200})",
                         R"({"name":"other","streamUrl":")" + sha256Hex("http://h/other") +
                             R"(","isLive":false,"positionMs":1})"});
    // This lookup also writes: finding the entry by its plain digest replaces that digest with the
    // keyed one, and the position has to survive the change.
    EXPECT_EQ(await(storage.getLastPosition(url)), 4200);
    const std::string stored = store.getString(StorageService::watchHistoryKey).value();
    EXPECT_EQ(stored.find(plain), std::string::npos) << stored;
    const auto history = await(storage.getWatchHistory());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(SecretVault::isAddressDigest(history[0].streamUrl())) << history[0].streamUrl();
    EXPECT_EQ(history[0].positionMs(), 4200);
    EXPECT_EQ(history[1].streamUrl(), sha256Hex("http://h/other")) << "unknown address: left until used";
    // Still found after the migration, and updated in place.
    await(storage.updatePosition(url, 5000));
    // The entry is now found by its keyed digest. The names below show that neither the migration
    // nor the update added a second entry or moved the first.
    EXPECT_EQ(await(storage.getLastPosition(url)), 5000);
    EXPECT_EQ(historyNames(), (std::vector<std::string>{"old", "other"}));

    // The digest depends on the key: another data folder's key gives another digest.
    QTemporaryDir otherDir;
    SecretVault other(otherDir.filePath(QStringLiteral("master.key")), {.useKeyring = false});
    EXPECT_NE(other.addressDigest(url), history[0].streamUrl());
    EXPECT_TRUE(SecretVault::isAddressDigest(other.addressDigest(url)));
}

TEST(HistoryItem, ReadsStrictlyWithDefaultsAndWritesInOrder) {
    const QDateTime when(QDate(2024, 3, 9), QTime(7, 5), Qt::LocalTime);
    // All fields are given, the time included, so the exact text can be compared, with its keys in
    // order and the time in local form without a suffix.
    const WatchHistoryItem item("Film", "http://h/1.mp4", "", false, when, 42);
    EXPECT_EQ(
        item.encode(),
        R"({"name":"Film","streamUrl":"http://h/1.mp4","imageUrl":"","isLive":false,"watchedAt":"2024-03-09T07:05:00.000","positionMs":42})");
    EXPECT_EQ(WatchHistoryItem::decode(item.encode()), item);
    const auto before = QDateTime::currentDateTime();
    // A copy with a new position also takes the current time. The clock is read beforehand and
    // compared with "not earlier", as both readings may fall in the same millisecond.
    const auto moved = item.copyWith(7);
    EXPECT_EQ(moved.positionMs(), 7);
    EXPECT_EQ(moved.name(), "Film");
    EXPECT_GE(moved.watchedAt(), before);

    // Missing and null fields get defaults, and a time that cannot be parsed becomes the current
    // time, whereas a saved server is left without a last use in that case.
    const auto sparse = WatchHistoryItem::decode(R"({"name":null,"streamUrl":"s","watchedAt":"not a time"})");
    EXPECT_EQ(sparse.name(), "");
    EXPECT_EQ(sparse.imageUrl(), "");
    EXPECT_FALSE(sparse.isLive());
    EXPECT_EQ(sparse.positionMs(), 0);
    EXPECT_GE(sparse.watchedAt(), before);

    // Nothing is converted: "true" and 1 are not booleans, and "5" is not a number.
    // 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit position, and has to fail instead
    // of wrapping round to -1.
    for (const char* bad :
         {"[]", R"({"name":1})", R"({"isLive":"true"})", R"({"isLive":1})", R"({"positionMs":1.5})",
          R"({"positionMs":"5"})", R"({"positionMs":18446744073709551615})", R"({"imageUrl":[]})",
          R"({"watchedAt":0})", R"({"positionMs":-1e400})"})
        EXPECT_THROW(WatchHistoryItem::decode(bad), OrvException) << bad;
}
