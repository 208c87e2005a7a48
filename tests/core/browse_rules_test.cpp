/*
 * Checks the display rules on fixed inputs: category icons, tile gradients, guide times, replay
 * availability, rating badges and episode titles. Tests with many inputs walk a table and append
 * the failing input to the message, so one run shows every failing row. The tests share no state
 * and need neither a panel nor a clock.
 */
#include "screens/browse_rules.h"
#include "widgets/display_rules.h"

#include <gtest/gtest.h>

// The order of keywords decides: "World News" gives newspaper, yet "Sports News" gives
// sports_soccer, so the sport keyword must stay ahead of news in the table. Names that hit no
// keyword, such as "General", get live_tv.
TEST(CategoryIcon, KeywordTable) {
    struct Case {
        const char* name;
        const char* icon;
    };
    const Case cases[] = {
        // first keyword in table order wins, not first in the name
        {"Kids Movies", "child_care"},
        {"Sports News", "sports_soccer"},
        {"Discovery Kids", "child_care"},
        {"Series Documentaries", "menu_book"},
        {"Cartoon Network", "child_care"},
        {"Top Radio", "music_note"},
        // substrings, not words
        {"Esportes", "sports_soccer"},
        {"Filmes", "movie"},
        {"Diversos", "theater_comedy"},
        {"Documentários", "menu_book"},
        {"Cinema Club", "movie"},
        {"XXX Night", "eighteen_mp"},
        {"Adult", "eighteen_mp"},
        {"Entertainment", "theater_comedy"},
        {"Séries", "live_tv"},
        {"Amazon Originals", "shopping_bag"},
        {"PRIME", "shopping_bag"},
        {"Disney+", "castle"},
        {"HBO Max", "play_circle_fill"},
        {"NETFLIX", "play_circle_fill"},
        {"Netflix", "play_circle_fill"},
        {"Apple TV", "devices_other"},
        {"Science", "science"},
        {"Nature & Travel", "landscape"},
        {"Cooking", "restaurant"},
        {"Food", "restaurant"},
        {"Fashion", "style"},
        {"Lifestyle", "style"},
        {"Tv Series", "video_collection"},
        {"Children", "child_care"},
        {"World News", "newspaper"},
        // accents are not folded
        {"Música", "live_tv"},
        {"Rádio", "live_tv"},
        {"Notícias", "live_tv"},
        {"Infantil", "live_tv"},
        {"MÚSICA", "live_tv"},
        {"", "live_tv"},
        {"General", "live_tv"},
    };
    // _iconFor returns a string_view, so the comparison with the C string is by content, not by
    // pointer.
    for (const auto& c : cases)
        EXPECT_EQ(category_grid::_iconFor(c.name), c.icon) << c.name;
}

TEST(CategoryGradients, CycleOfSix) {
    const auto& pairs = category_grid::_cardGradients();
    EXPECT_EQ(pairs[0].start, 0xFF1E3A5Fu);
    EXPECT_EQ(pairs[5].end, 0xFF1D180Eu);
    for (long long i : {0, 6, 12}) {
        EXPECT_EQ(category_grid::gradientAt(i).start, pairs[0].start) << i;
        EXPECT_EQ(category_grid::gradientAt(i).end, pairs[0].end) << i;
    }
    // The index is the position modulo six: 7 gives pair 1 and 11 gives pair 5.
    EXPECT_EQ(category_grid::gradientAt(7).start, pairs[1].start);
    EXPECT_EQ(category_grid::gradientAt(11).start, pairs[5].start);
    EXPECT_EQ(argbName(0xFF1E3A5F), "#FF1E3A5F");
    // Alpha 0x0D must keep its leading zero, since the form needs two digits for each channel.
    EXPECT_EQ(argbName(0x0D7C3AED), "#0D7C3AED");
}

TEST(GuideTimes, FormatAndRange) {
    const QDate day(2024, 3, 9);
    // The 59 seconds are cut off, not rounded up to 09:06.
    EXPECT_EQ(epg_sheet::_formatTime(QDateTime(day, QTime(9, 5, 59), Qt::LocalTime)), "09:05");
    EXPECT_EQ(epg_sheet::_formatTime(QDateTime(day, QTime(0, 0), Qt::LocalTime)), "00:00");
    // The range crosses midnight, and the end is shown without its date.
    EXPECT_EQ(epg_sheet::timeRange(QDateTime(day, QTime(23, 30), Qt::LocalTime),
                                   QDateTime(day.addDays(1), QTime(0, 15), Qt::LocalTime)),
              "23:30 - 00:15");
    // A time held in UTC prints in UTC, not converted to local time.
    EXPECT_EQ(epg_sheet::_formatTime(QDateTime(day, QTime(7, 5), Qt::UTC)), "07:05");
}

TEST(GuideReplay, OnlyPastProgrammesOfArchivedChannels) {
    struct Case {
        bool past, archive, catchup, replays;
    };
    // Row order is past, archive, catchup, then the expected answer; only the row with all three
    // conditions true allows a replay.
    const Case cases[] = {
        {true, true, true, true},   {true, false, true, false},   {false, true, true, false},
        {true, true, false, false}, {false, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(epg_sheet::canReplay(c.past, c.archive, c.catchup), c.replays)
            << c.past << c.archive << c.catchup;
}

TEST(RatingBadges, PosterAndSearchRules) {
    struct Case {
        std::optional<std::string> rating;
        bool poster, search;
    };
    // The two rules differ on "0.0": the poster hides it, a search row shows it. Both judge the
    // text and not the number, since "0.00" is shown by both.
    const Case cases[] = {
        {std::nullopt, false, false}, {"", false, false},   {"0", false, false},
        {"0.0", false, true},         {"0.00", true, true}, {"7.25", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(poster_card::showsRating(c.rating), c.poster) << c.rating.value_or("<absent>");
        EXPECT_EQ(search_rows::showsRating(c.rating), c.search) << c.rating.value_or("<absent>");
    }
}

TEST(SeriesDetail, EpisodeTitlesAndSources) {
    EXPECT_EQ(series_detail::episodeTitle("", 4), "Episode 4");
    EXPECT_EQ(series_detail::episodeTitle("Pilot", 1), "Pilot");
    // The season comes before the episode here, the reverse of the Episode constructor's order,
    // and neither number is padded.
    EXPECT_EQ(series_detail::playerTitle("Show", 2, 3), "Show S2E3");
    EXPECT_EQ(series_detail::playerTitle("Show", 1, 10), "Show S1E10");
    EXPECT_TRUE(series_detail::usesDirectSource("http://cdn/ep.mkv"));
    EXPECT_FALSE(series_detail::usesDirectSource(""));
    EXPECT_FALSE(series_detail::usesDirectSource(std::nullopt));
}
