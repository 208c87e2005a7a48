#include "core/iso_time.h"
#include "providers/favorites_provider.h"
#include "services/preferences_store.h"
#include "support/await.h"
#include "support/await_failure.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QDateTime at(int day)
{
    return QDateTime(QDate(2024, 5, day), QTime(10, 0), Qt::LocalTime);
}

FavoriteItem channel(long long id, int day = 1)
{
    return FavoriteItem(id, "Channel", "logo", FavoriteType::live, {}, at(day));
}
FavoriteItem movie(long long id, int day = 1)
{
    return FavoriteItem(id, "Movie", "poster", FavoriteType::vod, "mkv", at(day));
}

std::vector<std::pair<long long, FavoriteType>> marks(const std::vector<FavoriteItem>& items)
{
    std::vector<std::pair<long long, FavoriteType>> out;
    for (const auto& i : items)
        out.emplace_back(i.id(), i.type());
    return out;
}

std::vector<FavoriteItem> decodeAll(const std::vector<std::string>& texts)
{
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
    QCoro::Task<std::vector<std::string>> _readStored() override
    {
        auto texts = co_await FavoritesProvider::_readStored();
        gate.start();
        co_await gate.future();
        co_return texts;
    }
};

class Favorites : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PreferencesStore store{dir.filePath(QStringLiteral("preferences.sqlite"))};
};

} // namespace

TEST_F(Favorites, MarksAreKeptPerIdAndKindAndComeBackNewestFirst)
{
    {
        FavoritesProvider favorites(store);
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
    FavoritesProvider restarted(store);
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

TEST_F(Favorites, StoredItemsReadStrictlyWithDefaults)
{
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

    for (const char* bad : {"[]", "{", R"({"id":"3"})", R"({"id":1.5})", R"({"type":3})", R"({"type":-1})",
                            R"({"name":5})", R"({"extension":1})", R"({"addedAt":7})", R"({"type":1.0})",
                            R"({"name":"n","extra":1e999})"})
        EXPECT_THROW(FavoriteItem::decode(bad), OrvException) << bad;
}

TEST_F(Favorites, ALoadThatCannotDecodeFailsAndLeavesTheStoreAlone)
{
    for (const char* bad : {"not json", R"({"id":1,"type":5})", R"({"id":"x"})"}) {
        store.setStringList(FavoritesProvider::storeKey, {channel(1).encode(), bad});
        const auto before = store.getString(FavoritesProvider::storeKey);
        FavoritesProvider favorites(store);
        EXPECT_TRUE(awaitFailure(favorites.load())) << bad;
        EXPECT_FALSE(favorites.isLoaded());
        EXPECT_TRUE(favorites.items().empty());
        // A toggle cannot merge into a list it cannot read: the failure reaches the caller, the
        // mark is shown in memory, and the stored list is untouched.
        EXPECT_TRUE(awaitFailure(favorites.toggle(movie(2))));
        EXPECT_TRUE(favorites.isFavorite(2, FavoriteType::vod));
        EXPECT_EQ(store.getString(FavoritesProvider::storeKey), before);
    }
}

TEST_F(Favorites, TogglesDuringALoadAreNeitherOverwrittenNorLost)
{
    store.setStringList(FavoritesProvider::storeKey, {channel(1, 1).encode(), movie(2, 2).encode()});
    SlowFavorites favorites(store);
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
    FavoritesProvider restarted(store);
    await(restarted.load());
    EXPECT_EQ(marks(restarted.items()), (std::vector<std::pair<long long, FavoriteType>>{
                                            {2, FavoriteType::vod}, {10, FavoriteType::live}}));
}
