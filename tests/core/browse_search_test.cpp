/*
 * Drives the search screen state through its two entrances: edit, which waits for a 300 ms pause
 * in typing, and applyFilter, which answers at once. Results are read back from three models, for
 * channels, movies and series. A fake clock replaces real time, so the pause ends only when a test
 * advances it, and the catalogues come from one small fixture whose names fix the expected counts.
 */
#include "screens/search_screen_state.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace {

// Names are chosen for the expected counts: "news" hits two channels, two movies and one series,
// and the 30 movies named "Movie N" exceed the cap of 20 rows.
std::shared_ptr<const SearchCatalogues> fixture() {
    std::vector<LiveChannel> channels{{1, "City NEWS", "", 1, false},
                                      {2, "Sky Sports", "", 2, true},
                                      {3, "news24", "", 3, false},
                                      {4, "Abc Kids", "", 4, false}};
    std::vector<VodItem> vod;
    for (int i = 0; i < 30; ++i)
        vod.emplace_back(100 + i, "Movie " + std::to_string(i), "", "mkv", std::optional<std::string>("7.5"));
    // Ratings "0" and "0.0" are equal as numbers but treated differently on result rows, so both
    // are needed.
    vod.emplace_back(200, "The News Hour", "", "mp4", std::optional<std::string>("0"));
    vod.emplace_back(201, "Old News", "", "mp4", std::optional<std::string>("0.0"));
    std::vector<Series> series{{300, "Breaking News", "", std::nullopt, std::nullopt},
                               {301, "Abcdef", "", std::string("plot"), std::string("8")}};
    return std::make_shared<const SearchCatalogues>(
        SearchCatalogues::build(std::move(channels), std::move(vod), std::move(series)));
}

std::vector<QString> names(const SearchResultModel* model) {
    std::vector<QString> out;
    for (int i = 0; i < model->count(); ++i)
        out.push_back(model->get(i).value("name").toString());
    return out;
}

struct Search : ::testing::Test {
    std::shared_ptr<FakeClock> timers = std::make_shared<FakeClock>();
    SearchScreenState state;
    void SetUp() override {
        state.setTimers(timers);
        state.setCatalogues(fixture());
    }
    void type(const QString& text) { state.edit(text); }
};

} // namespace

TEST_F(Search, DebounceFiltersOnceAfterTheLastKey) {
    int passes = 0;
    QObject::connect(&state, &SearchScreenState::changed, [&] { ++passes; });
    // Keys fall at 0, 100 and 200 ms and each restarts the pause, so the pass is due at 200 + 300
    // = 500: nothing at 499, one pass at 500.
    type("a");
    timers->advance(100);
    type("ab");
    timers->advance(100);
    type("abc");
    timers->advance(299);
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(state.text(), "");
    timers->advance(1);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(timers->fired, 1);
    EXPECT_EQ(state.text(), "abc");
    EXPECT_EQ(names(state.channelResults()), (std::vector<QString>{"Abc Kids"}));
    EXPECT_EQ(names(state.seriesResults()), (std::vector<QString>{"Abcdef"}));
}

TEST_F(Search, CaseFoldingSpacesAndTheCap) {
    struct Case {
        QString query;
        std::vector<QString> channels;
        int vod;
        std::vector<QString> series;
    };
    // The query " news" loses "news24", which starts with the letters, but keeps both movies
    // because each has a space before "News".
    const Case cases[] = {
        {"News", {"City NEWS", "news24"}, 2, {"Breaking News"}},
        {"news", {"City NEWS", "news24"}, 2, {"Breaking News"}},
        // leading space: only names with a space before the letters
        {" news", {"City NEWS"}, 2, {"Breaking News"}},
        {"   ", {}, 0, {}},
        {"movie", {}, 20, {}},
        {"zzz", {}, 0, {}},
    };
    for (const auto& c : cases) {
        state.applyFilter(c.query);
        EXPECT_EQ(names(state.channelResults()), c.channels) << c.query.toStdString();
        EXPECT_EQ(state.vodResults()->count(), c.vod) << c.query.toStdString();
        EXPECT_EQ(names(state.seriesResults()), c.series) << c.query.toStdString();
    }
    // the cap keeps the first 20 in catalogue order
    state.applyFilter("MOVIE");
    EXPECT_EQ(state.vodResults()->get(0).value("name"), "Movie 0");
    EXPECT_EQ(state.vodResults()->get(19).value("name"), "Movie 19");
}

TEST_F(Search, RatingStarOnResultRows) {
    state.applyFilter("news");
    // "The News Hour" has rating "0", "Old News" "0.0"
    EXPECT_FALSE(state.vodResults()->get(0).value("ratingShown").toBool());
    EXPECT_TRUE(state.vodResults()->get(1).value("ratingShown").toBool());
    EXPECT_EQ(state.vodResults()->get(1).value("rating"), "0.0");
    // This series was built without a rating, and the row hands out an invalid variant rather than
    // a text.
    EXPECT_FALSE(state.seriesResults()->get(0).value("rating").isValid());
}

TEST_F(Search, ClearEmptiesAtOnceAndDropsThePendingPass) {
    type("news");
    timers->advance(300);
    ASSERT_EQ(state.channelResults()->count(), 2);
    // The pass for "newsx" is still pending when the query is cleared. It would match nothing
    // anyway, so the empty text after 1000 ms, not the counts, shows that it was dropped.
    type("newsx");
    state.clearQuery();
    EXPECT_EQ(state.text(), "");
    EXPECT_EQ(state.channelResults()->count(), 0);
    EXPECT_EQ(state.vodResults()->count(), 0);
    timers->advance(1000);
    EXPECT_EQ(state.channelResults()->count(), 0);
    EXPECT_EQ(state.text(), "");
}

TEST_F(Search, TextShownFollowsRebuildsOnly) {
    // a spaces-only query clears the results but keeps its text for "No results for ..."
    type("  ");
    // text() holds the query last answered, not the one being typed, so it lags until the pause
    // ends.
    EXPECT_EQ(state.text(), "");
    timers->advance(300);
    EXPECT_EQ(state.text(), "  ");
    EXPECT_EQ(state.channelResults()->count() + state.vodResults()->count() + state.seriesResults()->count(),
              0);
}

TEST(SearchLoad, QueryTypedBeforeTheCataloguesIsAnsweredWhenTheyArrive) {
    std::shared_ptr<FakeClock> timers = std::make_shared<FakeClock>();
    SearchScreenState state;
    state.setTimers(timers);
    state.edit("sky");
    // This pass runs with no catalogues and finds nothing, but the state has to remember "sky" so
    // that setCatalogues can answer it.
    timers->advance(300);
    EXPECT_FALSE(state.loaded());
    EXPECT_EQ(state.channelResults()->count(), 0);
    state.setCatalogues(fixture());
    EXPECT_TRUE(state.loaded());
    EXPECT_EQ(names(state.channelResults()), (std::vector<QString>{"Sky Sports"}));
}

// A result the user has focused lives in a delegate: answering the same query again (the
// catalogues arriving after the typing pause, say) updates rows in place, and a narrower answer
// removes only the rows it no longer has.
TEST_F(Search, ResultsChangeInPlaceSoTheFocusedRowSurvives) {
    SearchResultModel* channels = state.channelResults();
    // A reset would make a view rebuild its delegates and lose the focus, so this count must stay
    // at zero.
    int resets = 0;
    std::vector<std::pair<int, int>> removed, inserted;
    QObject::connect(channels, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(channels, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) { removed.emplace_back(first, last); });
    QObject::connect(channels, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });

    type("news");
    timers->advance(300);
    // Row ranges are inclusive: {0, 1} is one insertion of both rows.
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 1}}));
    // The new catalogues hold equal content in new objects, so rows have to be matched by their
    // data and not by address.
    state.setCatalogues(fixture()); // the same query answered again from new catalogues
    EXPECT_EQ(names(channels), (std::vector<QString>{"City NEWS", "news24"}));
    type(" news");
    timers->advance(300);
    EXPECT_EQ(names(channels), (std::vector<QString>{"City NEWS"}));
    // Only row 1, "news24", leaves; "City NEWS" keeps its place and is not inserted again.
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(inserted.size(), 1u);
    EXPECT_EQ(resets, 0);
}
