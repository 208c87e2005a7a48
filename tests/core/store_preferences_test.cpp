/*
 * Runs PreferencesStore against real SQLite files in temporary folders and checks the order in
 * which the data folder is chosen. Values written through one store object are read back through
 * the same one, through one opened after it closed, or through a second one open on the same file.
 * Failures are provoked in the change callback, in the stored text and in the file itself, and the
 * earlier data is then read again to show that nothing was written.
 */
#include "core/errors.h"
#include "services/app_paths.h"
#include "services/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QString storePath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("preferences.sqlite"));
}

// Returns the text of the failure, or an empty string when the store opens, so a caller that
// searches the result for a message also fails on an unexpected success. Exceptions of other types
// pass through and fail the test.
std::string openFailure(const QString& path) {
    try {
        PreferencesStore store(path);
    } catch (const OrvException& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(PreferencesStore, TextsAndListsSurviveReopening) {
    QTemporaryDir dir;
    // Holds non-ASCII text, an empty text, text that is itself JSON, and a text with a zero byte.
    // The length 8 is needed there: without it the string would end at the zero byte and hold just
    // "nul".
    const std::vector<std::string> list{"caf\xc3\xa9", "", "{\"a\":[1,2]}", std::string("nul\0byte", 8)};
    {
        // The inner scope closes this store, so the reads further down come from the file and not
        // from the object that wrote it.
        PreferencesStore store(storePath(dir));
        EXPECT_EQ(store.getString("missing"), std::nullopt);
        EXPECT_TRUE(store.getStringList("missing").empty());
        store.setString("player_orv_config", "{\"x\":1}");
        store.setStringList("favorites", list);
        store.setStringList("empty", {});
        store.setString("gone", "1");
        store.remove("gone");
        // Removing a key that was never stored must not throw.
        store.remove("never-there");
    }
    PreferencesStore store(storePath(dir));
    EXPECT_EQ(store.getString("player_orv_config"), "{\"x\":1}");
    EXPECT_EQ(store.getStringList("favorites"), list);
    EXPECT_TRUE(store.getStringList("empty").empty());
    // Lists and texts share one set of keys: a list is kept as JSON text, so an empty list reads
    // as "[]" while a missing key reads as nullopt.
    EXPECT_EQ(store.getString("empty"), "[]");
    EXPECT_EQ(store.getString("gone"), std::nullopt);
    // Checked while the store is still open, because SQLite normally deletes this journal when the
    // last connection closes.
    EXPECT_TRUE(QFile::exists(storePath(dir) + QStringLiteral("-wal"))) << "write-ahead journal in use";
}

TEST(PreferencesStore, UpdateWritesNothingWhenTheChangeOrTheStoredValueFails) {
    QTemporaryDir dir;
    PreferencesStore store(storePath(dir));
    store.setStringList("k", {"a"});
    store.updateStringList("k", [](std::vector<std::string> v) {
        v.insert(v.begin(), "b");
        return v;
    });
    EXPECT_EQ(store.getStringList("k"), (std::vector<std::string>{"b", "a"}));

    // The callback's own exception comes out of the update, and the list stays as the first update
    // left it.
    EXPECT_THROW(store.updateStringList("k",
                                        [](std::vector<std::string>) -> std::vector<std::string> {
                                            throw OrvException("bad entry");
                                        }),
                 OrvException);
    EXPECT_EQ(store.getStringList("k"), (std::vector<std::string>{"b", "a"}));

    // A stored value that is not a list of texts fails every list read and is left as it is.
    for (const char* stored : {"not json", "{\"a\":1}", "[\"a\",2]", "\"text\""}) {
        // setString stores the text unchecked, which is how a malformed list gets into the file.
        store.setString("bad", stored);
        EXPECT_THROW(store.getStringList("bad"), OrvException) << stored;
        bool called = false;
        EXPECT_THROW(store.updateStringList("bad",
                                            [&](std::vector<std::string> v) {
                                                called = true;
                                                return v;
                                            }),
                     OrvException)
            << stored;
        // The stored value is decoded before the callback runs, so a malformed one never reaches
        // it.
        EXPECT_FALSE(called);
        EXPECT_EQ(store.getString("bad"), stored);
    }
    // A value that is not UTF-8 cannot be a list element.
    EXPECT_THROW(store.setStringList("k", {"\xff"}), OrvException);
    EXPECT_EQ(store.getStringList("k"), (std::vector<std::string>{"b", "a"}));
}

TEST(PreferencesStore, StoresOnTheSameFileSeeEachOthersWrites) {
    QTemporaryDir dir;
    PreferencesStore first(storePath(dir));
    PreferencesStore second(storePath(dir));
    first.setStringList("k", {"1"});
    // The second store appends to what the first one wrote. Working from a stale, empty view would
    // store {"2"} and lose "1".
    second.updateStringList("k", [](std::vector<std::string> v) {
        v.push_back("2");
        return v;
    });
    EXPECT_EQ(first.getStringList("k"), (std::vector<std::string>{"1", "2"}));
}

TEST(PreferencesStore, FilesThatCannotBeOpenedGiveAClearError) {
    QTemporaryDir dir;
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.sqlite"));
    {
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const QString truncatedHeader = dir.filePath(QStringLiteral("header.sqlite"));
    {
        PreferencesStore store(truncatedHeader);
        store.setString("k", "v");
    }
    {
        QFile file(truncatedHeader);
        // ReadWrite leaves the rest of the file in place; WriteOnly alone would truncate it and
        // leave a 16-byte file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write("SQLite format 2\0", 16); // damaged magic header
    }
    // A leftover journal could supply an intact first page in place of the damaged one. The result
    // is not checked, since a normal close already removes the file.
    QFile::remove(truncatedHeader + QStringLiteral("-wal"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a-folder")));
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The last path runs through a plain file, so its parent folder cannot be created.
    const QString cases[] = {corrupt, truncatedHeader, dir.filePath(QStringLiteral("a-folder")),
                             dir.filePath(QStringLiteral("plain-file/inside/store.sqlite"))};
    for (const auto& path : cases) {
        const std::string message = openFailure(path);
        EXPECT_NE(message.find("Could not open the preferences store"), std::string::npos)
            << path.toStdString() << ": " << message;
    }
    // A failed open leaves nothing behind: a good store still opens afterwards.
    PreferencesStore good(storePath(dir));
    good.setString("k", "v");
    EXPECT_EQ(good.getString("k"), "v");
}

TEST(PreferencesStore, DataDirectoryPrefersTheOverrideThenTheEnvironment) {
    // The environment belongs to the whole process, so the value is put back at the end; a null
    // array means the variable was not set.
    const QByteArray saved = qgetenv("ORV_DATA_DIR");
    qputenv("ORV_DATA_DIR", "/tmp/orv-from-env");
    setDataDirectoryOverride(QStringLiteral("/tmp/orv-from-option"));
    EXPECT_EQ(dataDirectory(), QStringLiteral("/tmp/orv-from-option"));
    // An empty override clears the earlier one, which lets the environment variable count again.
    setDataDirectoryOverride({});
    EXPECT_EQ(dataDirectory(), QStringLiteral("/tmp/orv-from-env"));
    qunsetenv("ORV_DATA_DIR");
    EXPECT_FALSE(dataDirectory().isEmpty());
    if (!saved.isNull())
        qputenv("ORV_DATA_DIR", saved);
}
