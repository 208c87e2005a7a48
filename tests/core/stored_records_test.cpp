// The records the application stores (favourites, history entries, saved sources) share one reader
// and writer: the written text is what earlier versions wrote, and entries of every earlier shape
// still read.
#include "core/errors.h"
#include "models/favorite.h"
#include "models/saved_source.h"
#include "models/watch_history.h"

#include <gtest/gtest.h>

namespace {

// Checks the JSON text of three stored record types character by character, reads it back, and
// then gives the same readers older and malformed text. FavoriteItem and WatchHistoryItem go
// through encode and decode, while SavedSource goes through toJson and fromJson. The expected text
// is spelled out because a round trip alone would still pass if a key moved or a date format
// changed. Times are built in local time, since the stored text carries no zone offset.
QDateTime local(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

} // namespace

TEST(StoredRecords, WrittenInTheStoredOrderAndReadBack) {
    const FavoriteItem favourite(7, "Film", "http://i/7.jpg", FavoriteType::vod, "mkv",
                                 local(2024, 3, 9, 7, 5));
    EXPECT_EQ(favourite.encode(), R"({"id":7,"name":"Film","imageUrl":"http://i/7.jpg","type":1,)"
                                  R"("extension":"mkv","addedAt":"2024-03-09T07:05:00.000"})");
    EXPECT_EQ(FavoriteItem::decode(favourite.encode()), favourite);
    // A missing extension is written as null and not left out, and an empty image address stays an
    // empty text.
    const FavoriteItem live(3, "News", "", FavoriteType::live, std::nullopt, local(2024, 3, 9, 7, 5));
    EXPECT_EQ(live.encode(), R"({"id":3,"name":"News","imageUrl":"","type":0,"extension":null,)"
                             R"("addedAt":"2024-03-09T07:05:00.000"})");

    const WatchHistoryItem watched("Film", "h1:ab", "", false, local(2024, 3, 9, 7, 5), 61000);
    EXPECT_EQ(watched.encode(), R"({"name":"Film","streamUrl":"h1:ab","imageUrl":"","isLive":false,)"
                                R"("watchedAt":"2024-03-09T07:05:00.000","positionMs":61000})");
    EXPECT_EQ(WatchHistoryItem::decode(watched.encode()), watched);

    // trusting yields a record that carries the fingerprint, which lands between lastUsed and kind
    // in the written text.
    const SavedSource pinned =
        SavedSource::panel("Orv Demo - demo", "https://p", "demo", "pw").trusting("AB:CD");
    EXPECT_EQ(pinned.toJson().dump(), R"({"name":"Orv Demo - demo","url":"https://p","username":"demo",)"
                                      R"("password":"pw","streamBaseUrl":null,"lastUsed":null,)"
                                      R"("certificateSha256":"AB:CD","kind":"panel"})");
    EXPECT_EQ(SavedSource::fromJson(pinned.toJson()), pinned);
}

TEST(StoredRecords, OlderShapesStillRead) {
    // Favourites before extensions and times were kept; null where a later version wrote it.
    const auto oldFavourite = FavoriteItem::decode(R"({"id":9,"name":"Old","imageUrl":"i","type":2})");
    EXPECT_EQ(oldFavourite.type(), FavoriteType::series);
    EXPECT_FALSE(oldFavourite.extension());
    // The stored text has no time here, so only validity can be checked, not an exact value.
    EXPECT_TRUE(oldFavourite.addedAt().isValid()) << "the time of reading";
    EXPECT_FALSE(FavoriteItem::decode(R"({"id":9,"type":0,"extension":null})").extension());

    // History entries with the plain address and without a position.
    const auto oldEntry = WatchHistoryItem::decode(
        R"({"name":"Old","streamUrl":"http://p/live/u/p/1.ts","isLive":true,"watchedAt":"2023-01-02 03:04"})");
    EXPECT_EQ(oldEntry.streamUrl(), "http://p/live/u/p/1.ts");
    EXPECT_EQ(oldEntry.positionMs(), 0);
    EXPECT_TRUE(oldEntry.isLive());
    // A space between date and time and missing seconds are both accepted, and the result is local
    // time.
    EXPECT_EQ(oldEntry.watchedAt(), local(2023, 1, 2, 3, 4));

    // A saved server from before sources had kinds or pinned certificates.
    const auto oldServer = SavedSource::fromJson(nlohmann::ordered_json::parse(
        R"({"name":"demo@127.0.0.1","url":"http://127.0.0.1:1","username":"demo","password":"demo"})"));
    // Equality with a panel record shows that an entry without a kind is read as a panel.
    EXPECT_EQ(oldServer, SavedSource::panel("demo@127.0.0.1", "http://127.0.0.1:1", "demo", "demo"));
    EXPECT_FALSE(oldServer.lastUsed());
    EXPECT_FALSE(oldServer.pinnedCertificate());
}

TEST(StoredRecords, WrongTypesFailNamingTheRecordOnly) {
    const struct {
        std::string error;
        // Each decode is wrapped in a function so that it runs inside the try block below and not
        // while the table is built.
        std::function<void()> read;
    } cases[] = {
        {R"(Favourite: "type" is not 0, 1 or 2)", [] { FavoriteItem::decode(R"({"type":3})"); }},
        {R"(Favourite: "id" is not a whole number)", [] { FavoriteItem::decode(R"({"id":"7"})"); }},
        {R"(History entry: "isLive" is not a true/false value)",
         [] { WatchHistoryItem::decode(R"({"isLive":"yes"})"); }},
        {"History entry: not a JSON object", [] { WatchHistoryItem::decode("[]"); }},
        {R"(Saved server: "password" is not a text)", [] { XtreamServer::decode(R"({"password":7})"); }},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.error;
        } catch (const OrvException& e) {
            // The whole text is compared, so a stored value such as the password 7 cannot slip
            // into the message.
            EXPECT_EQ(errorText(e), "Exception: " + c.error);
        }
    }
}
