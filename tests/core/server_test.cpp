/*
 * Exercises XtreamServer as a plain value: the API, stream and timeshift addresses it builds, the
 * copies it makes, and the JSON it writes and reads back. The two helpers supply the inputs, and
 * most expectations are exact texts, so key order, slashes and escaping all count. The tests share
 * no state and touch no store, so they can run in any order.
 */
#include "core/errors.h"
#include "models/server.h"

#include <gtest/gtest.h>

namespace {
// The password holds a query separator. Left unescaped it would end the password parameter at "p",
// so the addresses below expect p%26ss, while the JSON and password() keep the raw p&ss.
XtreamServer server(std::string url, std::optional<std::string> streamBase = {}) {
    return XtreamServer("Demo - joe", std::move(url), "joe", "p&ss", std::move(streamBase));
}
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}
} // namespace

TEST(XtreamServer, ApiAddressTrailingSlashRule) {
    struct Case {
        const char* url;
        const char* api;
    };
    const Case cases[] = {
        {"http://p.tv:8080", "http://p.tv:8080/player_api.php?username=joe&password=p%26ss"},
        {"http://p.tv:8080/", "http://p.tv:8080/player_api.php?username=joe&password=p%26ss"},
        {"http://p.tv//", "http://p.tv//player_api.php?username=joe&password=p%26ss"},
        {"http://p.tv/sub/path/", "http://p.tv/sub/path/player_api.php?username=joe&password=p%26ss"},
        {"p.tv", "p.tv/player_api.php?username=joe&password=p%26ss"},
        {"", "/player_api.php?username=joe&password=p%26ss"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server(c.url).baseApiUrl(), c.api) << c.url;
}

TEST(XtreamServer, StreamAddressesUseTheStreamBaseWhenPresent) {
    // Without a stream base the streams fall back to the panel address, under the same trailing
    // slash rule.
    const auto plain = server("http://p.tv/");
    EXPECT_EQ(plain.liveStreamUrl(42, "ts"), "http://p.tv/live/joe/p%26ss/42.ts");
    EXPECT_EQ(plain.vodStreamUrl(7, "mkv"), "http://p.tv/movie/joe/p%26ss/7.mkv");
    EXPECT_EQ(plain.seriesStreamUrl(9, "mp4"), "http://p.tv/series/joe/p%26ss/9.mp4");

    // An adopted stream base moves only the streams; baseApiUrl() stays on the panel. The explicit
    // port 443 is kept, and an id of -1 with an empty extension is written as given, ending in
    // "-1.".
    const auto adopted = server("http://p.tv/", "https://cdn.p.tv:443/");
    EXPECT_EQ(adopted.liveStreamUrl(42, "m3u8"), "https://cdn.p.tv:443/live/joe/p%26ss/42.m3u8");
    EXPECT_EQ(adopted.seriesStreamUrl(-1, ""), "https://cdn.p.tv:443/series/joe/p%26ss/-1.");
    EXPECT_EQ(adopted.baseApiUrl(), "http://p.tv/player_api.php?username=joe&password=p%26ss");
}

TEST(XtreamServer, TimeshiftStartTextAndDuration) {
    const auto s = server("http://p.tv", "http://cdn.p.tv/");
    const std::string base = "http://cdn.p.tv/streaming/timeshift.php?username=joe&password=p%26ss&stream=5";
    struct Case {
        QDateTime start;
        long long minutes;
        std::string tail;
    };
    // Seconds are cut, not rounded: 07:05:59.999 gives 07-05. Month, day, hour and minute are
    // padded to two digits but the year is not padded, so year 987 stays three digits. Durations
    // of 0 and -3 pass through unchanged.
    const Case cases[] = {
        {local(2024, 3, 9, 7, 5, 59, 999), 45, "&start=2024-03-09:07-05&duration=45"},
        {local(2024, 12, 31, 0, 0), 1, "&start=2024-12-31:00-00&duration=1"},
        {local(2024, 1, 2, 23, 59), 0, "&start=2024-01-02:23-59&duration=0"},
        {local(987, 1, 2, 3, 4), -3, "&start=987-01-02:03-04&duration=-3"},
        // A start held in UTC is written with its UTC fields, not converted to the local clock.
        {QDateTime(QDate(2024, 3, 9), QTime(22, 30), Qt::UTC), 30, "&start=2024-03-09:22-30&duration=30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.timeshiftUrl(5, c.start, c.minutes), base + c.tail) << c.tail;
}

// An empty argument to copyWith means "keep", so a value that has been set cannot be cleared this
// way.
TEST(XtreamServer, CopyWithNeverClears) {
    const auto fresh = server("http://p.tv");
    EXPECT_EQ(fresh.copyWith(), fresh);

    const auto adopted = fresh.copyWith(std::string("http://cdn"));
    EXPECT_EQ(adopted.streamBaseUrl(), "http://cdn");
    EXPECT_FALSE(adopted.lastUsed());

    // Only the second argument is given, so the stream base adopted one step earlier must survive
    // next to the new time.
    const auto saved = adopted.copyWith({}, local(2024, 3, 9, 7, 5));
    EXPECT_EQ(saved.streamBaseUrl(), "http://cdn");
    EXPECT_EQ(saved.lastUsed(), local(2024, 3, 9, 7, 5));
    EXPECT_EQ(saved.name(), "Demo - joe");
    EXPECT_EQ(saved.password(), "p&ss");
    EXPECT_EQ(saved.copyWith(std::nullopt, std::nullopt), saved);
}

TEST(XtreamServer, EncodeWritesAllKeysInOrder) {
    // Absent optional values are written as null, not left out, so a record without a pin has the
    // same six keys each time.
    EXPECT_EQ(server("http://p.tv").encode(),
              R"({"name":"Demo - joe","url":"http://p.tv","username":"joe","password":"p&ss",)"
              R"("streamBaseUrl":null,"lastUsed":null})");
    // The time is written as local time with three millisecond digits and no zone suffix: 3 s and
    // 20 ms become 03.020.
    const auto full = server("http://p.tv", "http://cdn").copyWith({}, local(2024, 3, 9, 7, 5, 3, 20));
    EXPECT_EQ(full.encode(), R"({"name":"Demo - joe","url":"http://p.tv","username":"joe","password":"p&ss",)"
                             R"("streamBaseUrl":"http://cdn","lastUsed":"2024-03-09T07:05:03.020"})");
    EXPECT_EQ(XtreamServer::decode(full.encode()), full);
    EXPECT_EQ(XtreamServer::fromJson(full.toJson()), full);
}

TEST(XtreamServer, DecodeDefaultsAndLenientDate) {
    // Missing keys become empty text and unknown keys are ignored, whatever they hold. The next
    // case shows that null counts as missing.
    const auto onlyUrl = XtreamServer::decode(R"({"url":"http://p.tv","extra":[1,2]})");
    EXPECT_EQ(onlyUrl, XtreamServer("", "http://p.tv", "", ""));

    const auto nulls = XtreamServer::decode(
        R"({"name":null,"url":"u","username":null,"password":null,"streamBaseUrl":null,"lastUsed":null})");
    EXPECT_EQ(nulls, XtreamServer("", "u", "", ""));

    // Text that is no date loses only the date; the record still loads. A lastUsed that is not
    // text at all fails the whole decode, as tested further down.
    EXPECT_FALSE(XtreamServer::decode(R"({"url":"u","lastUsed":"last tuesday"})").lastUsed());

    // QDateTime compares instants, so this check on a time with a Z suffix holds in any local
    // zone. Without a suffix, as encode writes it, the text is read as local time.
    const auto zoned = XtreamServer::decode(R"({"lastUsed":"2024-03-09T07:05:00Z"})").lastUsed();
    ASSERT_TRUE(zoned);
    EXPECT_EQ(*zoned, QDateTime(QDate(2024, 3, 9), QTime(7, 5), Qt::UTC));

    const auto plain = XtreamServer::decode(R"({"lastUsed":"2024-03-09T07:05:00.250"})").lastUsed();
    EXPECT_EQ(plain, local(2024, 3, 9, 7, 5, 0, 250));

    // The default nlohmann::json keeps its keys sorted, so reading has to go by name and not by
    // the order in which encode writes.
    const nlohmann::json unordered = {{"url", "u"}, {"streamBaseUrl", "s"}};
    EXPECT_EQ(XtreamServer::fromJson(unordered).streamBaseUrl(), "s");
}

TEST(XtreamServer, DecodeFailsOnWrongTypesAndShapes) {
    // Wrong types for each key, roots that are not objects, cut-off or empty text, and a number
    // too large for a double, which fails even under a key the record does not use. Callers see
    // OrvException in each case.
    const char* bad[] = {
        R"({"name":1})",
        R"({"url":true})",
        R"({"username":["a"]})",
        R"({"password":{}})",
        R"({"streamBaseUrl":5})",
        R"({"lastUsed":1710000000})",
        R"([])",
        R"("text")",
        R"({"url":)",
        R"({"url":"u","port":1e999})",
        "",
    };
    for (const char* text : bad)
        EXPECT_THROW(XtreamServer::decode(text), OrvException) << text;
}

TEST(XtreamServer, DecodeFailureDoesNotQuoteTheText) {
    try {
        // The string is never closed, so the parser stops with the password as its last read text,
        // which nlohmann's own message would quote.
        XtreamServer::decode(R"({"password":"hunter2)");
        FAIL();
    } catch (const OrvException& e) {
        EXPECT_EQ(errorText(e).find("hunter2"), std::string::npos) << errorText(e);
    }
}

TEST(XtreamServer, PinnedCertificateTravelsWithTheSavedRecord) {
    const std::string pin(95, 'A');
    // The pin is set on a copy and takes part in equality, so two records that differ only in
    // trust are not equal.
    const auto pinned = server("https://p.tv").withPinnedCertificate(pin);
    EXPECT_EQ(pinned.pinnedCertificate(), pin);
    EXPECT_NE(pinned, server("https://p.tv"));
    // Written after the six usual keys; a record without a pin keeps exactly those six.
    EXPECT_EQ(pinned.encode(),
              R"({"name":"Demo - joe","url":"https://p.tv","username":"joe","password":"p&ss",)"
              R"("streamBaseUrl":null,"lastUsed":null,"certificateSha256":")" +
                  pin + R"("})");
    EXPECT_EQ(XtreamServer::decode(pinned.encode()), pinned);
    // Adopting a stream base goes through copyWith; if the copy dropped the pin, saving it would
    // lose the trust as well.
    EXPECT_EQ(pinned.copyWith(std::string("https://cdn")).pinnedCertificate(), pin);
    // Entries saved before pins existed read as before; a pin of the wrong type is a broken entry.
    EXPECT_FALSE(XtreamServer::decode(R"({"url":"u"})").pinnedCertificate());
    EXPECT_FALSE(XtreamServer::decode(R"({"url":"u","certificateSha256":null})").pinnedCertificate());
    EXPECT_THROW(XtreamServer::decode(R"({"url":"u","certificateSha256":5})"), OrvException);
}

TEST(XtreamServer, StreamsNeverComeFromAWeakerAddressThanThePanel) {
    struct Case {
        const char* panel;
        const char* announced;
        bool followed;
    };
    const Case cases[] = {
        {"http://p.tv", "http://p.tv:8080", true},         {"http://p.tv", "http://cdn.example:80", true},
        {"http://p.tv", "https://cdn.example:443", true},  {"https://p.tv", "https://p.tv:8443", true},
        {"https://p.tv", "https://cdn.example:443", true}, {"https://p.tv", "http://p.tv:80", false},
        {"https://p.tv", "http://cdn.example:80", false},  {"HTTPS://p.tv", "rtmp://cdn.example:1935", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server(c.panel).mayStreamFrom(c.announced), c.followed) << c.panel << " -> " << c.announced;
}
