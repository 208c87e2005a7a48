#include "providers/start_choice.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "support/await.h"
#include "support/store_files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using start_rules::StartWith;

namespace {

SavedSourceEntry entry(const char* name, bool locked = false) {
    return {SavedSource::panel(name, std::string("http://") + name, name, "pw"), locked};
}

} // namespace

TEST(StartRules, StoredChoiceAndTheSourceToOpen) {
    EXPECT_EQ(start_rules::fromStored(std::nullopt), StartWith::LoginScreen);
    EXPECT_EQ(start_rules::fromStored("login"), StartWith::LoginScreen);
    EXPECT_EQ(start_rules::fromStored("last_source"), StartWith::LastSource);
    EXPECT_EQ(start_rules::fromStored("Last_Source"), StartWith::LoginScreen);
    for (const StartWith choice : {StartWith::LoginScreen, StartWith::LastSource})
        EXPECT_EQ(start_rules::fromStored(start_rules::toStored(choice)), choice);

    struct Case {
        const char* what;
        StartWith choice;
        std::vector<SavedSourceEntry> entries;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"login screen chosen", StartWith::LoginScreen, {entry("a")}, std::nullopt},
        {"nothing saved", StartWith::LastSource, {}, std::nullopt},
        {"the most recent one", StartWith::LastSource, {entry("a"), entry("b")}, "a"},
        // Its password is not at hand: the login screen, not an older source the user did not use last.
        {"most recent one locked", StartWith::LastSource, {entry("a", true), entry("b")}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto source = start_rules::sourceToOpen(c.choice, c.entries);
        EXPECT_EQ(source ? std::optional(source->name()) : std::nullopt, c.opened) << c.what;
    }
}

// The choice is kept in the store; at start the last used source is opened with its saved password
// and name, and only when chosen and its password can be opened.
TEST(StartChoice, KeptInTheStoreAndOpensTheLastUsedSource) {
    QTemporaryDir dir;
    StoreThread thread(storeFilesIn(dir.path()));
    StorageService storage(thread);
    await(storage.saveSource(SavedSource::panel("Older", "http://older", "u1", "p1")));
    await(storage.saveSource(SavedSource::panel("Orv Demo - demo", "http://demo", "demo", "secret")));

    std::vector<SavedSource> opened;
    const auto open = [&](const SavedSource& s) { opened.push_back(s); };
    {
        StartChoice choice(thread);
        await(choice.load());
        EXPECT_FALSE(choice.lastSource()) << "the login screen by default";
        EXPECT_FALSE(await(choice.openAtStart(open)));
        EXPECT_TRUE(opened.empty());

        int changes = 0;
        QObject::connect(&choice, &StartChoice::changed, [&] { ++changes; });
        choice.setLastSource(true);
        choice.setLastSource(true);
        EXPECT_EQ(changes, 1);
    }

    StartChoice next(thread); // the next run
    await(next.load());
    EXPECT_TRUE(next.lastSource());
    EXPECT_TRUE(await(next.openAtStart(open)));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name(), "Orv Demo - demo");
    EXPECT_EQ(opened[0].secret(), "secret");

    // The last used entry's password was sealed under a key this machine no longer has.
    const std::string sealedElsewhere =
        SecretVault(dir.filePath(QStringLiteral("lost.key")), {.useKeyring = false}).seal("old");
    PreferencesStore(dir.filePath(QStringLiteral("preferences.sqlite")))
        .updateStringList(StorageService::savedServersKey, [&](std::vector<std::string> texts) {
            texts.push_back(R"({"name":"Locked","url":"http://l","username":"l","password":")" +
                            sealedElsewhere + R"(","lastUsed":"2999-01-01T00:00:00.000"})");
            return texts;
        });
    EXPECT_FALSE(await(next.openAtStart(open)));
    EXPECT_EQ(opened.size(), 1u);

    // Chosen before the stored choice was read: the user's choice stands.
    StartChoice early(thread);
    early.setLastSource(false);
    await(early.load());
    EXPECT_FALSE(early.lastSource());
}
