// Reading rules of the panel records and the answer decoders, on fixed JSON.
#include "core/errors.h"
#include "services/xtream_api.h"
#include "services/xtream_decode.h"

#include <gtest/gtest.h>

namespace {

// Parses fixed JSON texts, turns them into records and compares those with expected values. A Json
// holds the parsed document and hands out its root or top object; read() or an xtream_decode
// function builds the record from that. Two outcomes run through the cases: a field of a wrong
// type falls back to a default, while a container of a wrong shape mostly throws OrvException.
// Where a missing time falls back to the present, the cases pass a fixed now so the result can be
// compared.
struct Json {
    // Parsing happens here, so text that is not JSON throws from the constructor, before a record
    // is read.
    explicit Json(const std::string& text) : doc(text) {}
    // Skips the check that the root is an object, so use it only on text whose top level is one.
    // Lists, strings and null go through root().
    panel_json::Object object() const { return doc.root().get_object().value_unsafe(); }
    panel_json::Element root() const { return doc.root(); }
    panel_json::Document doc;
};

// The temporary Json lives until the end of the return expression, so the document still exists
// while fromJson reads from it.
template <typename T> T read(const std::string& text) {
    return T::fromJson(Json(text).object());
}

// Builds expected times in the zone of the machine, so that the comparisons hold wherever the
// tests run.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

TEST(PanelRecords, IntegerFields) {
    struct Case {
        const char* value;
        long long expected;
    };
    // Integers and strings of a whole number count, with a sign allowed. A fraction gives 0 even
    // when it is whole (12.0), and so does 18446744073709551615, which is above the signed 64-bit
    // maximum.
    const Case cases[] = {
        {"123", 123}, {"\"123\"", 123}, {"12.5", 0}, {"12.0", 0},   {"\"\"", 0}, {"\"12a\"", 0},
        {"null", 0},  {"true", 0},      {"-4", -4},  {"\"+7\"", 7}, {"[1]", 0},  {"18446744073709551615", 0},
    };
    for (const auto& c : cases) {
        const std::string json = std::string(R"({"stream_id":)") + c.value + "}";
        EXPECT_EQ(read<VodItem>(json).streamId(), c.expected) << c.value;
        EXPECT_EQ(read<LiveChannel>(json).streamId(), c.expected) << c.value;
    }
    // A missing id and an unreadable one look the same to the caller: both are 0.
    EXPECT_EQ(read<VodItem>("{}").streamId(), 0);
}

TEST(PanelRecords, TextFieldsTakeTheTextForm) {
    struct Case {
        const char* value;
        std::optional<std::string> rating;
    };
    // Numbers become text by their kind: the integer 8 stays "8", the double 8.0 keeps its ".0",
    // and 1e2 is written out as "100.0". Null gives no value, but an empty string is a value and
    // stays.
    const Case cases[] = {
        {"\"7.5\"", "7.5"},     {"7.5", "7.5"}, {"8.0", "8.0"},   {"8", "8"},
        {"\"0\"", "0"},         {"0.0", "0.0"}, {"1e2", "100.0"}, {"true", "true"},
        {"null", std::nullopt}, {"\"\"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read<VodItem>(std::string(R"({"rating":)") + c.value + "}").rating(), c.rating) << c.value;
        EXPECT_EQ(read<Series>(std::string(R"({"rating":)") + c.value + "}").rating(), c.rating) << c.value;
    }
    EXPECT_EQ(read<VodItem>("{}").rating(), std::nullopt);

    // The id comes as a string and is still read as 55. Markup and emoji in the name pass through
    // unchanged, and the missing extension and rating become "mp4" and no value.
    const auto movie = read<VodItem>(
        R"({"num":1,"name":"Café <b>Noir</b> 🎬","stream_id":"55","stream_icon":"http://i/p.jpg","added":"1"})");
    EXPECT_EQ(movie, VodItem(55, "Café <b>Noir</b> 🎬", "http://i/p.jpg", "mp4", std::nullopt));
    // The "mp4" default stands in for a missing or null extension, not for an empty one.
    EXPECT_EQ(read<VodItem>(R"({"container_extension":""})").containerExtension(), "");
    EXPECT_EQ(read<VodItem>(R"({"container_extension":null})").containerExtension(), "mp4");
    EXPECT_EQ(read<VodItem>(R"({"name":12})").name(), "12");
}

TEST(PanelRecords, Categories) {
    // "Unknown" replaces a missing or null name, while an empty name is kept. The id is text, so a
    // numeric 3 becomes "3" and a missing id becomes "".
    EXPECT_EQ(read<StreamCategory>(R"({"category_id":"3"})"), StreamCategory("3", "Unknown"));
    EXPECT_EQ(read<StreamCategory>(R"({"category_id":3,"category_name":""})"), StreamCategory("3", ""));
    EXPECT_EQ(read<StreamCategory>(R"({"category_name":null,"parent_id":0})"), StreamCategory("", "Unknown"));
}

TEST(PanelRecords, ArchiveFlagOnlyForOne) {
    struct Case {
        const char* member;
        bool archive;
    };
    // The integer 1 and the string "1" switch the archive on. The values true and 1.0 do not,
    // although they might seem to mean the same.
    const Case cases[] = {
        {R"("tv_archive":1)", true},     {R"("tv_archive":"1")", true},   {R"("tv_archive":0)", false},
        {R"("tv_archive":"0")", false},  {R"("tv_archive":true)", false}, {R"("tv_archive":1.0)", false},
        {R"("tv_archive":null)", false}, {R"("other":1)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read<LiveChannel>(std::string("{") + c.member + "}").tvArchive(), c.archive) << c.member;

    // The channel number is read from a string like an id, and a null icon becomes an empty
    // string.
    EXPECT_EQ(read<LiveChannel>(R"({"num":"12","name":"News","stream_icon":null,"stream_id":9})"),
              LiveChannel(9, "News", "", 12, false));
}

TEST(PanelRecords, SeriesAndEpisodes) {
    EXPECT_EQ(read<Series>(R"({"series_id":"4","name":"Dark","cover":"c.jpg","plot":"x"})"),
              Series(4, "Dark", "c.jpg", "x", std::nullopt));
    // An empty object is still a valid series: name and cover become empty strings, while plot and
    // rating have no value.
    EXPECT_EQ(read<Series>("{}"), Series(0, "", "", std::nullopt, std::nullopt));
    // The id and season are strings here and the episode number is an integer; all three end up as
    // numbers.
    EXPECT_EQ(
        read<Episode>(R"({"id":"101","episode_num":2,"season":"1","title":"Pilot","direct_source":""})"),
        Episode(101, 2, 1, "Pilot", "mp4", ""));
    EXPECT_EQ(read<Episode>(R"({"container_extension":"mkv","direct_source":"http://x/e.mkv"})"),
              Episode(0, 0, 0, "", "mkv", "http://x/e.mkv"));
}

TEST(LoginRecords, Coercion) {
    const auto result = xtream_decode::login(Json(R"({
        "user_info":{"username":"joe","status":"Active","exp_date":null,"active_cons":2,"is_trial":"0"},
        "server_info":{"url":"p.tv","port":8080,"https_port":"443"}})")
                                                 .object());
    // The null expiry becomes "", the count 2 becomes "2", and the last argument is the default
    // "1" because max_connections is missing.
    EXPECT_EQ(result.userInfo, UserInfo("joe", "Active", "", "2", "1"));
    // https_port does not replace port, and a missing protocol becomes "http".
    EXPECT_EQ(result.serverInfo, ServerInfo("p.tv", "8080", "http"));

    // An empty protocol is kept rather than replaced by "http", and the port keeps the text form
    // of a double.
    EXPECT_EQ(ServerInfo::fromJson(Json(R"({"port":8080.0,"server_protocol":""})").object()),
              ServerInfo("", "8080.0", ""));
    // A null max_connections gives "1" and a missing active_cons gives "0", so the two counts have
    // different defaults.
    EXPECT_EQ(UserInfo::fromJson(Json(R"({"max_connections":null,"status":true})").object()),
              UserInfo("", "true", "", "0", "1"));

    // A null section counts as a missing one, and the login still succeeds with default records.
    const auto nulls = xtream_decode::login(Json(R"({"user_info":null})").object());
    EXPECT_EQ(nulls.userInfo, UserInfo());
    EXPECT_EQ(nulls.serverInfo.serverProtocol(), "http");
    // A section that is present but is a list, a string or a number fails the whole login.
    for (const char* bad : {R"({"user_info":[]})", R"({"server_info":"x"})", R"({"user_info":1})"})
        EXPECT_THROW(xtream_decode::login(Json(bad).object()), OrvException) << bad;
}

TEST(LoginRecords, ExpiryDisplay) {
    const auto expiry = [](std::string exp) {
        return UserInfo("", "", std::move(exp), "0", "1").expiryDisplay();
    };
    // An empty text, "0" and the word "null" are three spellings of no expiry.
    EXPECT_EQ(expiry(""), "Unlimited");
    EXPECT_EQ(expiry("0"), "Unlimited");
    EXPECT_EQ(expiry("null"), "Unlimited");
    // Text that is not a number of seconds is shown as it came, even when it is a date in another
    // form.
    EXPECT_EQ(expiry("2025-01-01"), "2025-01-01");
    EXPECT_EQ(expiry("soon"), "soon");
    // Going from local time to seconds and back must give the same day. Day and month have no
    // leading zero.
    const QDateTime fifthOfMarch = local(2031, 3, 5, 12, 0);
    EXPECT_EQ(expiry(std::to_string(fifthOfMarch.toSecsSinceEpoch())), "5/3/2031");
    // An hour before midnight on the last day of the year: in a zone west of UTC, a date taken in
    // UTC would already be in January 2030.
    const QDateTime lateDecember = local(2029, 12, 31, 23, 0);
    EXPECT_EQ(expiry(std::to_string(lateDecember.toSecsSinceEpoch())), "31/12/2029");
}

TEST(SeriesInfo, SeasonsSortedAndShapesChecked) {
    // The keys are out of order on purpose, since the result is sorted by season number. "S1" is
    // not a number and becomes season 0, which sorts first, and the null season is kept without
    // episodes.
    const auto seasons = xtream_decode::seriesInfo(Json(R"({"info":{},"episodes":{
        "2":[{"id":"21","episode_num":1,"title":"B1"}],
        "1":[{"id":11,"title":"A1"},{"id":12,"title":"A2"}],
        "S1":[],
        "3":null}})")
                                                       .object());
    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(seasons.size(), 4u);
    EXPECT_EQ(seasons[0].seasonNumber(), 0);
    EXPECT_EQ(seasons[1].seasonNumber(), 1);
    ASSERT_EQ(seasons[1].episodes().size(), 2u);
    EXPECT_EQ(seasons[1].episodes()[1].title(), "A2");
    EXPECT_EQ(seasons[2].episodes()[0].id(), 21);
    EXPECT_EQ(seasons[3].seasonNumber(), 3);
    EXPECT_TRUE(seasons[3].episodes().empty());

    // Missing or null episodes mean a series without seasons, not an error.
    EXPECT_TRUE(xtream_decode::seriesInfo(Json(R"({"info":{}})").object()).empty());
    EXPECT_TRUE(xtream_decode::seriesInfo(Json(R"({"episodes":null})").object()).empty());
    // The shape is checked at each level: the episodes member, the value of one season and the
    // single entry.
    for (const char* bad : {R"({"episodes":[]})", R"({"episodes":"none"})", R"({"episodes":{"1":{}}})",
                            R"({"episodes":{"1":[1]}})", R"({"episodes":{"1":"x"}})"})
        EXPECT_THROW(xtream_decode::seriesInfo(Json(bad).object()), OrvException) << bad;
}

TEST(ListDecoding, TopLevelAndElements) {
    // A root that is not an array gives an empty list instead of an exception, so the caller
    // cannot tell such an answer from an empty list.
    EXPECT_TRUE(xtream_decode::list<VodItem>(Json(R"({"user_info":{}})").root()).empty());
    EXPECT_TRUE(xtream_decode::list<VodItem>(Json("{}").root()).empty());
    EXPECT_TRUE(xtream_decode::list<VodItem>(Json("null").root()).empty());
    EXPECT_TRUE(xtream_decode::list<VodItem>(Json("\"x\"").root()).empty());
    const auto two =
        xtream_decode::list<StreamCategory>(Json(R"([{"category_id":"2"},{"category_id":1}])").root());
    // The elements keep the order of the answer, "2" before "1"; unlike seasons, they are not
    // sorted.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].categoryId(), "2");
    EXPECT_EQ(two[1].categoryId(), "1");
    // One element that is not an object fails the whole list, even after a good one.
    EXPECT_THROW(xtream_decode::list<VodItem>(Json(R"([{"stream_id":1},2])").root()), OrvException);
    EXPECT_THROW(xtream_decode::list<VodItem>(Json(R"([null])").root()), OrvException);
}

// A number no 64-bit integer or double holds is one field of a wrong type: that field is absent
// and every record of the list is kept. Strings that look like such numbers stay strings.
TEST(ListDecoding, ANumberOutOfRangeIsOneAbsentField) {
    // The first two values lie one step beyond the unsigned 64-bit maximum and the signed 64-bit
    // minimum; the others exceed the range of a double.
    for (const std::string value : {"18446744073709551616", "-9223372036854775809", "1e400", "-1e400",
                                    "123456789012345678901234567890.5e300"}) {
        SCOPED_TRACE(value);
        // Four movies put the value in different places: bare as a rating, bare as an id, quoted
        // in three fields, and in a name right after an escaped quote. The last one would trip
        // code that took that quote for the end of the string.
        const std::string answer = R"([{"stream_id":1,"name":"A","rating":)" + value + R"(},{"stream_id":)" +
                                   value + R"(,"name":"B","rating":"7.5"},)" + R"({"stream_id":")" + value +
                                   R"(","name":")" + value + R"(","rating":")" + value +
                                   R"("},{"stream_id":4,"name":"D \")" + value + R"("}])";
        // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its
        // own.
        std::vector<VodItem> movies;
        ASSERT_NO_THROW(movies = xtream_decode::list<VodItem>(
                            xtream_decode::parseBody(QByteArray::fromStdString(answer), "application/json")));
        ASSERT_EQ(movies.size(), 4u);
        EXPECT_EQ(movies[0], VodItem(1, "A", "", "mp4", std::nullopt));
        EXPECT_EQ(movies[1], VodItem(0, "B", "", "mp4", "7.5"));
        // As a string the value stays intact in name and rating, but as an id it does not fit and
        // gives 0.
        EXPECT_EQ(movies[2], VodItem(0, value, "", "mp4", value));
        EXPECT_EQ(movies[3], VodItem(4, "D \"" + value, "", "mp4", std::nullopt));
        // The same in a live list read by a document of its own.
        const std::string live = R"([{"stream_id":)" + value + R"(,"num":)" + value + R"(,"name":"L"}])";
        const auto channels = xtream_decode::list<LiveChannel>(Json(live).root());
        ASSERT_EQ(channels.size(), 1u);
        EXPECT_EQ(channels[0].streamId(), 0);
        EXPECT_EQ(channels[0].num(), 0);
        EXPECT_EQ(channels[0].name(), "L");
    }
    // Numbers that are not JSON at all still fail the answer.
    for (const char* bad : {R"([{"stream_id":01}])", R"([{"stream_id":1.}])", R"([{"stream_id":-}])",
                            R"([{"stream_id":1e}])", R"([{"stream_id":99999999999999999999,"x":01}])"})
        EXPECT_THROW(Json{bad}, OrvException) << bad;
}

TEST(Subtitles, ScanOrderAndSkips) {
    // Entries without a usable url are skipped, as is the one that is not an object, and the scan
    // goes on after them.
    const auto tracks = xtream_decode::subtitles(Json(R"({
        "info":{"subtitles":[{"language":"en","url":"http://s/en.srt"},{"language":"fr"},
                             {"url":"http://s/x.vtt"},"junk",{"language":"de","url":null},
                             {"language":7,"url":"http://s/7.srt"}]},
        "movie_data":{"subtitles":[{"language":"pt","url":"http://s/pt.srt"}]}})")
                                                     .object());
    // Tracks from info come before those from movie_data. A missing language becomes "Unknown" and
    // the number 7 becomes "7".
    const std::vector<SubtitleTrack> expected = {{"en", "http://s/en.srt"},
                                                 {"Unknown", "http://s/x.vtt"},
                                                 {"7", "http://s/7.srt"},
                                                 {"pt", "http://s/pt.srt"}};
    EXPECT_EQ(tracks, expected);
    // Wrong shapes give an empty list here instead of an exception, unlike the series and list
    // decoders. A subtitles member at the top level is not looked at.
    for (const char* none : {R"({"info":{"subtitles":{"url":"x"}}})", R"({"info":[{"subtitles":[]}]})",
                             R"({"movie_data":null})", "{}", R"({"subtitles":[{"url":"top"}]})"})
        EXPECT_TRUE(xtream_decode::subtitles(Json(none).object()).empty()) << none;
}

TEST(EpgProgramReading, TimesFromTimestampsOrTexts) {
    // Stands in for the current time, so a start or end that cannot be read has a known value to
    // fall back to.
    const QDateTime now = local(2024, 3, 9, 12, 0);
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1710000000, Qt::LocalTime);
    const QDateTime t1 = QDateTime::fromSecsSinceEpoch(1710003600, Qt::LocalTime);
    struct Case {
        const char* json;
        QDateTime start;
        QDateTime end;
    };
    // Timestamps win only when both can be read: the first case ignores its 2020 text, while the
    // second has no stop_timestamp and takes both times from the texts. A text that is missing,
    // null, empty or not a date gives now.
    const Case cases[] = {
        {R"({"start_timestamp":1710000000,"stop_timestamp":"1710003600","start":"2020-01-01 00:00:00"})", t0,
         t1},
        {R"({"start_timestamp":"1710000000","start":"2024-03-09 07:05:00","end":"2024-03-09T08:00:00"})",
         local(2024, 3, 9, 7, 5), local(2024, 3, 9, 8, 0)},
        {R"({"start_timestamp":"x","stop_timestamp":"1","start":"2024-03-09 07:05:00"})",
         local(2024, 3, 9, 7, 5), now},
        {R"({"start":"2024-03-09T07:05:00Z","end":"garbage"})",
         QDateTime(QDate(2024, 3, 9), QTime(7, 5), Qt::UTC), now},
        {R"({"start":null,"end":""})", now, now},
        {"{}", now, now},
    };
    for (const auto& c : cases) {
        const auto program = EpgProgram::fromJson(Json(c.json).object(), now);
        EXPECT_EQ(program.start(), c.start) << c.json;
        EXPECT_EQ(program.end(), c.end) << c.json;
    }
    // 07:05 at one hour ahead of UTC is 06:05 UTC. The time spec is checked on its own because
    // QDateTime equality compares instants and would not notice a different one.
    const QDateTime utcStart =
        EpgProgram::fromJson(Json(R"({"start":"2024-03-09T07:05:00+01:00"})").object(), now).start();
    EXPECT_EQ(utcStart.timeSpec(), Qt::UTC);
    EXPECT_EQ(utcStart.time(), QTime(6, 5));

    // A start or end that is neither text nor null throws instead of falling back to now, and so
    // does a pair with a timestamp far outside the range of dates.
    for (const char* bad : {R"({"start":1710000000})", R"({"end":{}})",
                            R"({"start_timestamp":"99999999999999999","stop_timestamp":1})"})
        EXPECT_THROW(EpgProgram::fromJson(Json(bad).object(), now), OrvException) << bad;
}

TEST(EpgProgramReading, Base64Titles) {
    struct Case {
        const char* title;
        const char* expected;
    };
    // A title is replaced by its decoded form only if it is strict, padded Base64 and the bytes
    // are valid UTF-8; otherwise it stays as it came. "News" decodes to the bytes 35 EC 2C, where
    // EC lacks its continuation bytes, so the plain word survives.
    const Case cases[] = {
        {"", ""},
        {"Q2Fmw6kgZGUgbGEgR2FyZQ==", "Café de la Gare"},
        {"Tm90w61jaWFz", "Notícias"},
        {"Evening News", "Evening News"},
        {"News", "News"},           // valid Base64 but not UTF-8
        {"Q2Fmw6k", "Q2Fmw6k"},     // unpadded
        {"Q2Fm w6k=", "Q2Fm w6k="}, // whitespace
        {"/w==", "/w=="},           // the byte 0xFF
    };
    for (const auto& c : cases) {
        // The same text goes into both fields, since title and description follow one rule.
        const std::string json =
            std::string(R"({"title":")") + c.title + R"(","description":")" + c.title + "\"}";
        const auto program = EpgProgram::fromJson(Json(json).object());
        EXPECT_EQ(program.title(), c.expected) << c.title;
        EXPECT_EQ(program.description(), c.expected) << c.title;
    }
    EXPECT_EQ(EpgProgram::fromJson(Json(R"({"title":123})").object()).title(), "123");
}

TEST(EpgProgramTimes, NowPastProgressDuration) {
    const QDateTime start = local(2024, 3, 9, 20, 0);
    const EpgProgram hour("t", "d", start, start.addSecs(3600));
    // 900 of 3600 seconds have passed, which gives 0.25.
    EXPECT_DOUBLE_EQ(hour.progress(start.addSecs(900)), 0.25);
    EXPECT_TRUE(hour.isNow(start.addSecs(900)));
    // Both ends are exclusive: at the exact start the programme is not yet on.
    EXPECT_FALSE(hour.isNow(start));
    EXPECT_DOUBLE_EQ(hour.progress(start), 0.0);
    EXPECT_DOUBLE_EQ(hour.progress(start.addSecs(-60)), 0.0);
    // At the exact end it is not past either, and progress drops back to 0. One second later it is
    // past and progress is 1.
    EXPECT_FALSE(hour.isPast(start.addSecs(3600)));
    EXPECT_DOUBLE_EQ(hour.progress(start.addSecs(3600)), 0.0);
    EXPECT_TRUE(hour.isPast(start.addSecs(3601)));
    EXPECT_DOUBLE_EQ(hour.progress(start.addSecs(3601)), 1.0);
    EXPECT_EQ(hour.durationMinutes(), 60);

    // Whole seconds: 1.5 s total and 0.9 s elapsed gives total 1, elapsed 0.
    const EpgProgram blip("t", "d", start, start.addMSecs(1500));
    // isNow sees the milliseconds, while progress works in whole seconds, so a programme can be on
    // with progress still 0.
    EXPECT_TRUE(blip.isNow(start.addMSecs(900)));
    EXPECT_DOUBLE_EQ(blip.progress(start.addMSecs(900)), 0.0);
    // A length of 900 ms is 0 whole seconds, so progress has to give 0 without dividing by the
    // length.
    const EpgProgram tiny("t", "d", start, start.addMSecs(900));
    EXPECT_DOUBLE_EQ(tiny.progress(start.addMSecs(500)), 0.0);

    struct Case {
        qint64 seconds;
        long long minutes;
    };
    // Minutes are cut toward zero, not rounded down: -90 seconds is -1 and -30 seconds is 0. An
    // end before the start gives a negative duration.
    for (const Case c : {Case{90, 1}, Case{59, 0}, Case{0, 0}, Case{-90, -1}, Case{-30, 0}, Case{7200, 120}})
        EXPECT_EQ(EpgProgram("", "", start, start.addSecs(c.seconds)).durationMinutes(), c.minutes)
            << c.seconds;

    // Without times, start and end fall on the same instant, so the programme is never on, has no
    // length, and is not past at its own end.
    const EpgProgram untimed = EpgProgram::fromJson(Json("{}").object());
    EXPECT_FALSE(untimed.isNow());
    EXPECT_FALSE(untimed.isPast(untimed.end()));
    EXPECT_DOUBLE_EQ(untimed.progress(untimed.end()), 0.0);
    EXPECT_EQ(untimed.durationMinutes(), 0);
}

TEST(ShortEpgDecoding, Forms) {
    const QDateTime now = local(2024, 3, 9, 12, 0);
    const char* entry = R"({"title":"QQ==","start":"2024-03-09 07:00:00","end":"2024-03-09 08:00:00"})";
    // The listings may sit under epg_listings or, as in the next check, form the top-level array
    // themselves.
    EXPECT_EQ(
        xtream_decode::shortEpg(Json(std::string(R"({"epg_listings":[)") + entry + "]}").root(), now).size(),
        1u);
    EXPECT_EQ(xtream_decode::shortEpg(Json(std::string("[") + entry + "," + entry + "]").root(), now).size(),
              2u);
    // A null or missing epg_listings, or a root that is neither an object nor an array, means no
    // programmes.
    for (const char* empty : {R"({"epg_listings":null})", R"({"listings":[{}]})", "\"x\"", "null", "{}"})
        EXPECT_TRUE(xtream_decode::shortEpg(Json(empty).root(), now).empty()) << empty;
    // An epg_listings that is present but not an array throws, and so does an entry that is not an
    // object in either form.
    for (const char* bad :
         {R"({"epg_listings":{}})", R"({"epg_listings":"x"})", R"([1])", R"({"epg_listings":[[]]})"})
        EXPECT_THROW(xtream_decode::shortEpg(Json(bad).root(), now), OrvException) << bad;
}
