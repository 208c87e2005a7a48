#include "core/iso_time.h"
#include "providers/favorites_provider.h"
#include "services/preferences_store.h"
#include "support/await.h"
#include "support/await_failure.h"
#include "support/build_programs.h"
#include "support/store_files.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QDateTime at(int day) {
    return QDateTime(QDate(2024, 5, day), QTime(10, 0), Qt::LocalTime);
}

FavoriteItem channel(long long id, int day = 1) {
    return FavoriteItem(id, "Channel", "logo", FavoriteType::live, {}, at(day));
}
FavoriteItem movie(long long id, int day = 1) {
    return FavoriteItem(id, "Movie", "poster", FavoriteType::vod, "mkv", at(day));
}

std::vector<std::pair<long long, FavoriteType>> marks(const std::vector<FavoriteItem>& items) {
    std::vector<std::pair<long long, FavoriteType>> out;
    for (const auto& i : items)
        out.emplace_back(i.id(), i.type());
    return out;
}

std::vector<FavoriteItem> decodeAll(const std::vector<std::string>& texts) {
    std::vector<FavoriteItem> out;
    for (const auto& t : texts)
        out.push_back(FavoriteItem::decode(t));
    return out;
}

// Holds the store read open until the test releases it, as a slow disk would.
class SlowFavorites : public FavoritesProvider {
public:
    using FavoritesProvider::FavoritesProvider;
    QPromise<void> gate;

protected:
    QCoro::Task<std::vector<std::string>> _readStored() override {
        auto texts = co_await FavoritesProvider::_readStored();
        gate.start();
        co_await gate.future();
        co_return texts;
    }
};

class Favorites : public ::testing::Test {
protected:
    QTemporaryDir dir;
    StoreThread thread{storeFilesIn(dir.path())};
    // The test's own connection to the same file.
    PreferencesStore store{dir.filePath(QStringLiteral("preferences.sqlite"))};
};

} // namespace

TEST_F(Favorites, MarksAreKeptPerIdAndKindAndComeBackNewestFirst) {
    {
        FavoritesProvider favorites(thread);
        await(favorites.load());
        int notified = 0;
        QObject::connect(&favorites, &FavoritesProvider::changed, [&] { ++notified; });
        await(favorites.toggle(channel(7, 1)));
        await(favorites.toggle(movie(7, 3)));
        await(favorites.toggle(FavoriteItem(9, "S", "c", FavoriteType::series, {}, at(2))));
        EXPECT_EQ(notified, 3);
        EXPECT_TRUE(favorites.isFavorite(7, FavoriteType::live));
        EXPECT_TRUE(favorites.isFavorite(7, FavoriteType::vod));
        EXPECT_FALSE(favorites.isFavorite(7, FavoriteType::series));
        EXPECT_FALSE(favorites.isFavorite(qint64(9), 0));
        EXPECT_TRUE(favorites.isFavorite(qint64(9), 2));

        // Removed even though the name and image given differ from the stored ones.
        await(favorites.toggle(FavoriteItem(7, "renamed", "other", FavoriteType::live)));
        EXPECT_FALSE(favorites.isFavorite(7, FavoriteType::live));
        EXPECT_TRUE(favorites.isFavorite(7, FavoriteType::vod));
        // Twice: as before.
        await(favorites.toggle(channel(5)));
        await(favorites.toggle(channel(5)));
        EXPECT_FALSE(favorites.isFavorite(5, FavoriteType::live));
    }
    FavoritesProvider restarted(thread);
    EXPECT_FALSE(restarted.isLoaded());
    EXPECT_FALSE(restarted.isFavorite(7, FavoriteType::vod));
    int notified = 0;
    QObject::connect(&restarted, &FavoritesProvider::changed, [&] { ++notified; });
    await(restarted.load());
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(restarted.isLoaded());
    EXPECT_EQ(marks(restarted.items()), (std::vector<std::pair<long long, FavoriteType>>{
                                            {7, FavoriteType::vod}, {9, FavoriteType::series}}));
    EXPECT_EQ(restarted.items()[0].extension(), "mkv");
    const auto list = restarted.itemList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toMap().value(QStringLiteral("type")).toInt(), 1);
    EXPECT_TRUE(list[1].toMap().value(QStringLiteral("extension")).isNull());
}

TEST_F(Favorites, StoredItemsReadStrictlyWithDefaults) {
    const auto before = QDateTime::currentDateTime();
    const auto read = FavoriteItem::decode(R"({"id":3,"name":"n","imageUrl":"i","type":1})");
    EXPECT_EQ(read.extension(), std::nullopt);
    EXPECT_GE(read.addedAt(), before);
    const auto empty = FavoriteItem::decode("{}");
    EXPECT_EQ(empty.id(), 0);
    EXPECT_EQ(empty.type(), FavoriteType::live);
    EXPECT_EQ(FavoriteItem::decode(movie(4, 2).encode()), movie(4, 2));
    EXPECT_EQ(
        movie(4, 2).encode(),
        R"({"id":4,"name":"Movie","imageUrl":"poster","type":1,"extension":"mkv","addedAt":"2024-05-02T10:00:00.000"})");

    for (const char* bad :
         {"[]", "{", R"({"id":"3"})", R"({"id":1.5})", R"({"type":3})", R"({"type":-1})", R"({"name":5})",
          R"({"extension":1})", R"({"addedAt":7})", R"({"type":1.0})", R"({"name":"n","extra":1e999})"})
        EXPECT_THROW(FavoriteItem::decode(bad), OrvException) << bad;
}

TEST_F(Favorites, ALoadThatCannotDecodeFailsAndLeavesTheStoreAlone) {
    for (const char* bad : {"not json", R"({"id":1,"type":5})", R"({"id":"x"})"}) {
        store.setStringList(FavoritesProvider::storeKey, {channel(1).encode(), bad});
        const auto before = store.getString(FavoritesProvider::storeKey);
        FavoritesProvider favorites(thread);
        EXPECT_TRUE(awaitFailure(favorites.load())) << bad;
        EXPECT_FALSE(favorites.isLoaded());
        EXPECT_TRUE(favorites.items().empty());
        // A toggle cannot merge into a list it cannot read: the failure reaches the caller, the
        // mark goes back to what is stored, and the stored list is untouched.
        QString told;
        QObject::connect(&favorites, &FavoritesProvider::saveFailed, [&](const QString& m) { told = m; });
        EXPECT_TRUE(awaitFailure(favorites.toggle(movie(2))));
        EXPECT_FALSE(favorites.isFavorite(2, FavoriteType::vod));
        EXPECT_TRUE(told.startsWith(QStringLiteral("Favourite not saved"))) << told.toStdString();
        EXPECT_EQ(store.getString(FavoritesProvider::storeKey), before);
    }
}

TEST_F(Favorites, TogglesDuringALoadAreNeitherOverwrittenNorLost) {
    store.setStringList(FavoritesProvider::storeKey, {channel(1, 1).encode(), movie(2, 2).encode()});
    SlowFavorites favorites(thread);
    auto loading = favorites.load();
    ASSERT_FALSE(loading.isReady());

    await(favorites.toggle(channel(10, 20))); // new mark
    await(favorites.toggle(movie(2, 21)));    // not yet shown as marked: marked again, now newest
    await(favorites.toggle(channel(11, 22))); // marked and unmarked again
    await(favorites.toggle(channel(11, 22)));
    EXPECT_TRUE(favorites.isFavorite(10, FavoriteType::live));

    favorites.gate.finish();
    await(std::move(loading));
    ASSERT_TRUE(favorites.isLoaded());
    const std::vector<std::pair<long long, FavoriteType>> expected{
        {2, FavoriteType::vod}, {10, FavoriteType::live}, {1, FavoriteType::live}};
    EXPECT_EQ(marks(favorites.items()), expected);
    EXPECT_EQ(marks(decodeAll(store.getStringList(FavoritesProvider::storeKey))), expected);

    // After the load, toggles write the whole list as held.
    await(favorites.toggle(channel(1)));
    FavoritesProvider restarted(thread);
    await(restarted.load());
    EXPECT_EQ(marks(restarted.items()), (std::vector<std::pair<long long, FavoriteType>>{
                                            {2, FavoriteType::vod}, {10, FavoriteType::live}}));
}

namespace {

// A second window of the application: the store writer child process.
struct OtherWindow {
    QProcess process;
    explicit OtherWindow(const QStringList& arguments) {
        process.start(storeWriterProgram(), arguments);
        process.waitForStarted();
    }
    ~OtherWindow() {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
    }
    bool waitForLine(const QByteArray& line) {
        QByteArray seen;
        while (!seen.contains(line) && process.state() == QProcess::Running) {
            process.waitForReadyRead(10000);
            seen += process.readAllStandardOutput();
        }
        return seen.contains(line);
    }
};

} // namespace

// Another process holds the store's write lock: the toggle does not hold up the event loop, and it
// does not claim success: the heart returns to what is stored and the user is told.
TEST_F(Favorites, AToggleWhileAnotherProcessHoldsTheWriteLockIsUndoneAndReported) {
    FavoritesProvider favorites(thread);
    await(favorites.load());
    await(favorites.toggle(channel(1)));

    OtherWindow holder({dir.path(), QStringLiteral("hold")});
    ASSERT_TRUE(holder.waitForLine("held"));
    QStringList told;
    QObject::connect(&favorites, &FavoritesProvider::saveFailed, [&](const QString& m) { told << m; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    for (auto [item, markedBefore] : {std::pair{channel(2), false}, std::pair{channel(1), true}}) {
        EXPECT_TRUE(awaitFailure(favorites.toggle(item)));
        EXPECT_EQ(favorites.isFavorite(item.id(), FavoriteType::live), markedBefore) << item.id();
    }
    // The event loop kept running while the writes waited (the window stays responsive).
    EXPECT_GT(ticks, 20);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("Favourite not saved: another window is writing. Try again."));
    EXPECT_EQ(marks(decodeAll(store.getStringList(FavoritesProvider::storeKey))),
              (std::vector<std::pair<long long, FavoriteType>>{{1, FavoriteType::live}}));

    // Once the other process lets go, toggles are stored again.
    holder.process.closeWriteChannel();
    ASSERT_TRUE(holder.process.waitForFinished(10000));
    await(favorites.toggle(channel(2, 2)));
    EXPECT_EQ(
        marks(decodeAll(store.getStringList(FavoritesProvider::storeKey))),
        (std::vector<std::pair<long long, FavoriteType>>{{2, FavoriteType::live}, {1, FavoriteType::live}}));
}

// Two windows toggling at once: each toggle changes only its own mark inside the store's
// transaction, so neither window's marks are lost, and each window comes to show the other's.
TEST_F(Favorites, TwoProcessesTogglingAtOnceLoseNoMark) {
    FavoritesProvider favorites(thread);
    await(favorites.load());
    OtherWindow other(
        {dir.path(), QStringLiteral("favorites"), QStringLiteral("40"), QStringLiteral("1000")});
    for (long long id = 1; id <= 40; ++id)
        await(favorites.toggle(movie(id)));
    await(favorites.toggle(movie(40))); // and one unmarked again
    // The awaits above run the event loop, so the other process may have been seen to finish
    // already; waitForFinished() answers false for a process that is no longer running.
    ASSERT_TRUE(other.process.state() == QProcess::NotRunning || other.process.waitForFinished(60000));
    ASSERT_EQ(other.process.exitCode(), 0) << other.process.readAllStandardError().toStdString();

    FavoritesProvider restarted(thread);
    await(restarted.load());
    EXPECT_EQ(restarted.items().size(), 79u);
    for (long long id = 1; id <= 40; ++id) {
        EXPECT_EQ(restarted.isFavorite(id, FavoriteType::vod), id != 40) << id;
        EXPECT_TRUE(restarted.isFavorite(999 + id, FavoriteType::live)) << 999 + id;
    }
    // The next toggle here shows the other window's marks too.
    await(favorites.toggle(movie(40)));
    EXPECT_EQ(favorites.items().size(), 80u);
}
