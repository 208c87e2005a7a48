// The panel client against a real HTTP server on 127.0.0.1: the demo panel for the catalogue and
// its faults, and a fixed-answer server for the answers the demo panel never gives.
#include "core/errors.h"
#include "panel_server.h"
#include "services/xtream_api.h"
#include "support/await.h"

#include <QTcpServer>
#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Name and password are put unescaped into the request and stream addresses the tests expect, so
// both must stay free of characters that an address would percent-encode.
const std::string kUser = "viewer";
// Error texts are searched for this value to show that it did not leak, so it must be distinctive:
// a common word could turn up in a message by chance and fail the check.
const std::string kPassword = "Pw-s3cr3t-91";

// The seed and the counts decide which records the catalogue holds, and several tests need
// particular ones: a series with seasons out of order, a channel for each guide form, a movie with
// both subtitle lists, a series with subtitles. After a change here those tests may stop at their
// "the generated catalogue lacks" assertions.
PanelOptions panelOptions() {
    PanelOptions o;
    o.username = kUser;
    o.password = kPassword;
    o.seed = 3;
    o.channels = 150;
    o.movies = 120;
    o.series = 30;
    return o;
}

// One server for the whole suite: the catalogue is the same for every test; faults are cleared.
class XtreamApiTest : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so the catalogue is generated
    // a single time. The pointer is static because no fixture object exists yet at that point.
    static void SetUpTestSuite() { panel = new PanelServer(panelOptions()); }
    static void TearDownTestSuite() {
        delete panel;
        panel = nullptr;
    }
    void SetUp() override {
        panel->clearFaults();
        // The slash added to the base address is deliberate: the login test relies on it to see
        // that the request path does not start with two. A new client for each test also keeps
        // shortened time limits, a swapped server record or a disposed client from reaching the
        // next test.
        api = std::make_shared<XtreamApi>(XtreamServer("Demo", panel->baseUrl() + "/", kUser, kPassword));
    }
    void TearDown() override { panel->clearFaults(); }

    const Catalogue& catalogue() const { return panel->catalogue(); }
    // Looks through the whole list of seen requests, so a match shows that such a request was
    // made, but not when, how often or in which order.
    bool requested(const std::string& piece) const {
        const auto seen = panel->seenRequests();
        return std::any_of(seen.begin(), seen.end(),
                           [&](const std::string& r) { return r.find(piece) != r.npos; });
    }

    // The text form of the failure a task ends with; "" when it succeeds.
    template <typename T> std::string failureOf(QCoro::Task<T>&& task) {
        // Takes over the task and runs it to its end. An exception not derived from std::exception
        // is not caught here and fails the test by itself.
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            // Each failure that passes through here is also checked for the password, so tests
            // that only compare the message cover the leak as well. The check is an EXPECT, so the
            // text is still returned to the caller.
            const std::string text = errorText(e);
            EXPECT_EQ(text.find(kPassword), std::string::npos) << "password in: " << text;
            return text;
        }
        return {};
    }

    template <typename T> void expectTimeout(QCoro::Task<T>&& task) {
        try {
            // Reaching the line after the await means the task finished normally, which counts as
            // a failure. Only TimeoutException is caught: another exception leaves the function
            // and fails the test, so a different network error cannot pass for a time-out.
            await(std::move(task));
            ADD_FAILURE() << "no time-out";
        } catch (const TimeoutException& e) {
            EXPECT_EQ(errorText(e).find(kPassword), std::string::npos);
        }
    }

    static PanelServer* panel;
    std::shared_ptr<XtreamApi> api;
};
// A static data member that is not inline needs this one definition outside the class; without it
// the test program would not link.
PanelServer* XtreamApiTest::panel = nullptr;

// Answers every request with one fixed status, content type and body.
class FixedPanel {
public:
    FixedPanel(int status, std::string contentType, std::string body) {
        // The lambda captures by copy because it runs on the server's threads long after the
        // constructor's parameters are gone; references to them would dangle. Only GET is
        // registered, with a pattern that matches any path.
        _server.Get(".*", [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, contentType);
        });
        // The system picks a free port, and it is stored before the thread starts, so api() can
        // read it as soon as the constructor returns, without a lock.
        _port = _server.bind_to_any_port("127.0.0.1");
        // The socket listens from the bind on, so requests queue until the loop accepts them.
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    // stop() makes listen_after_bind() return, which lets join() finish. Joining first would wait
    // for a loop that nobody ends, and destroying the thread unjoined would terminate the process.
    ~FixedPanel() {
        _server.stop();
        _thread.join();
    }
    // Each call builds a new client with the same credentials as the demo panel's. The fixed
    // answer ignores them, so only the body and the status decide the outcome.
    std::shared_ptr<XtreamApi> api() const {
        return std::make_shared<XtreamApi>(
            XtreamServer("Fixed", "http://127.0.0.1:" + std::to_string(_port), kUser, kPassword));
    }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
};

} // namespace

TEST_F(XtreamApiTest, LoginReadsTheAccount) {
    // Status, connection limit and expiry are not set in panelOptions(), so these expectations
    // rest on the demo panel's own account. Limit and port are compared as text, the form in which
    // the client hands them out.
    const LoginResult result = await(api->login());
    EXPECT_EQ(result.userInfo.username(), kUser);
    EXPECT_EQ(result.userInfo.status(), "Active");
    EXPECT_EQ(result.userInfo.maxConnections(), "2");
    EXPECT_NE(result.userInfo.expiryDisplay(), "Unlimited");
    EXPECT_EQ(result.serverInfo.port(), std::to_string(panel->port()));
    EXPECT_EQ(result.serverInfo.serverProtocol(), "http");
    // The trailing slash of the configured address is dropped exactly once.
    EXPECT_TRUE(requested("/player_api.php?username=" + kUser + "&password=" + kPassword));
}

TEST_F(XtreamApiTest, LoginRefusedOrInactive) {
    const auto wrong = std::make_shared<XtreamApi>(XtreamServer("Demo", panel->baseUrl(), kUser, "not-it"));
    EXPECT_EQ(failureOf(wrong->login()), "Exception: Wrong username or password");

    struct Case {
        const char* body;
        const char* failure;
    };
    // Three kinds of refusal: a status other than exactly "Active", where "active" fails because
    // case counts; an answer without user_info, which reads as an empty status and not as a format
    // error; and a top level that is an array or a string, which is a format error even if a valid
    // account sits inside.
    const Case cases[] = {
        {R"({"user_info":{"status":"Expired"}})", "Exception: Account is not active (status: Expired)"},
        {R"({"user_info":{"status":"active"}})", "Exception: Account is not active (status: active)"},
        {R"({"server_info":{}})", "Exception: Account is not active (status: )"},
        {R"([{"user_info":{"status":"Active"}}])", "Exception: Unexpected response format"},
        {R"("Active")", "Exception: Unexpected response format"},
    };
    for (const auto& c : cases) {
        // Lives for one round only, so every body gets a server and a port of its own.
        FixedPanel fixed(200, "application/json", c.body);
        EXPECT_EQ(failureOf(fixed.api()->login()), c.failure) << c.body;
    }
    // Only the account part is required: a null server_info does not stop the login and reads as a
    // default ServerInfo.
    FixedPanel lenient(200, "application/json", R"({"user_info":{"status":"Active"},"server_info":null})");
    EXPECT_EQ(await(lenient.api()->login()).serverInfo, ServerInfo());
}

TEST_F(XtreamApiTest, StatusFailures) {
    // Faults are set per action, so each of these calls fails by its own status while other
    // actions keep answering normally.
    panel->setFault("login", PanelFault{403});
    EXPECT_EQ(failureOf(api->login()), "Exception: Server returned 403");
    panel->setFault("get_live_streams", PanelFault{500});
    EXPECT_EQ(failureOf(api->getLiveStreams()), "Exception: Server returned 500");
    panel->setFault("get_series_info", PanelFault{404});
    EXPECT_EQ(failureOf(api->getSeriesInfo(catalogue().series[0].seriesId)),
              "Exception: Server returned 404");
    // The guide treats any status but 200 as no guide at all.
    panel->setFault("get_short_epg", PanelFault{404});
    EXPECT_TRUE(await(api->getShortEpg(catalogue().channels[0].streamId)).empty());
}

TEST_F(XtreamApiTest, TimeLimitsCoverTheWholeAnswer) {
    // Both limits lie far below the 5000 ms delay set next, so a call that ends in time has ended
    // through the client's limit and not through the answer.
    api->setTimeLimits(150ms, 300ms);
    PanelFault slow;
    slow.delayMs = 5000;
    panel->setFault("login", slow);
    panel->setFault("get_vod_streams", slow);
    panel->setFault("get_short_epg", slow);
    expectTimeout(api->login());
    expectTimeout(api->getVodStreams());
    // A time-out is passed on here, although the same call turns a bad status into an empty list.
    expectTimeout(api->getShortEpg(1));
    // Subtitle lookups turn the time-out into no tracks.
    panel->setFault("get_vod_info", slow);
    EXPECT_TRUE(await(api->getVodSubtitles(catalogue().movies[0].streamId)).empty());
}

TEST_F(XtreamApiTest, CharsetAndBodyFaults) {
    // Read before any fault is set, as the reference that the Latin-1 answer is compared with
    // below.
    const auto normal = await(api->getVodStreams());
    ASSERT_EQ(normal.size(), catalogue().movies.size());

    // Latin-1 without a charset on a non-JSON type is read as Latin-1: the same names come back.
    panel->setFault("get_vod_streams", PanelFault{200, 0, PanelFault::Body::Latin1NoCharset});
    const auto latin = await(api->getVodStreams());
    ASSERT_EQ(latin.size(), normal.size());
    for (size_t i = 0; i < normal.size(); ++i)
        EXPECT_EQ(latin[i].name(), normal[i].name());

    struct Case {
        PanelFault::Body body;
        const char* prefix;
    };
    const Case cases[] = {
        {PanelFault::Body::InvalidUtf8Json, "Exception: Invalid UTF-8 data in the answer"},
        {PanelFault::Body::NotJson, "Exception: Invalid JSON"},
        {PanelFault::Body::Truncated, "Exception: Invalid JSON"},
    };
    for (const auto& c : cases) {
        panel->setFault("get_vod_streams", PanelFault{200, 0, c.body});
        panel->setFault("login", PanelFault{200, 0, c.body});
        // rfind(prefix, 0) can match only at position 0, so it returns 0 when the text starts with
        // the prefix and npos otherwise. Just the start is compared, which leaves the rest of the
        // message free to vary. List and login are both checked because each must reject a damaged
        // body.
        EXPECT_EQ(failureOf(api->getVodStreams()).rfind(c.prefix, 0), 0u) << c.prefix;
        EXPECT_EQ(failureOf(api->login()).rfind(c.prefix, 0), 0u) << c.prefix;
    }
    panel->setFault("get_vod_streams", PanelFault{200, 0, PanelFault::Body::CloseMidBody});
    // failureOf() would lose the exception's type, and the type is the point: a body cut off in
    // transit must surface as a network failure, not as invalid JSON. Any other exception escapes
    // and fails the test.
    try {
        await(api->getVodStreams());
        ADD_FAILURE() << "a cut answer was accepted";
    } catch (const NetworkException& e) {
        EXPECT_EQ(errorText(e).find(kPassword), std::string::npos);
    }
}

TEST_F(XtreamApiTest, WrongShapes) {
    // The same fault has two outcomes: a list call takes an unexpected top level as an empty list,
    // while login has no account to return and fails.
    panel->setFault("get_live_streams", PanelFault{200, 0, PanelFault::Body::WrongTopLevel});
    EXPECT_TRUE(await(api->getLiveStreams()).empty());
    panel->setFault("login", PanelFault{200, 0, PanelFault::Body::WrongTopLevel});
    EXPECT_EQ(failureOf(api->login()), "Exception: Unexpected response format");

    // One level deeper the tolerance ends: with the outer shape right but elements of the wrong
    // type, list calls fail too instead of returning nothing.
    for (const char* target : {"get_live_streams", "login", "get_series_info", "get_short_epg"})
        panel->setFault(target, PanelFault{200, 0, PanelFault::Body::WrongElementType});
    EXPECT_EQ(failureOf(api->getLiveStreams()).rfind("Exception: Unexpected type", 0), 0u);
    EXPECT_EQ(failureOf(api->login()).rfind("Exception: Unexpected type", 0), 0u);
    EXPECT_EQ(failureOf(api->getSeriesInfo(1)).rfind("Exception: Unexpected type", 0), 0u);
    EXPECT_EQ(failureOf(api->getShortEpg(1)).rfind("Exception: Unexpected type", 0), 0u);

    // Valid JSON that is not a list, from an object to null to a plain string, gives an empty
    // catalogue and no exception.
    for (const char* body : {"{}", R"({"user_info":{}})", "null", R"("none")"}) {
        FixedPanel fixed(200, "application/json", body);
        EXPECT_TRUE(await(fixed.api()->getVodCategories()).empty()) << body;
        EXPECT_TRUE(await(fixed.api()->getSeries()).empty()) << body;
    }
}

TEST_F(XtreamApiTest, CatalogueFollowsTheReadingRules) {
    const auto movies = await(api->getVodStreams());
    ASSERT_EQ(movies.size(), catalogue().movies.size());
    for (size_t i = 0; i < movies.size(); ++i) {
        const MovieRecord& m = catalogue().movies[i];
        // An absent rating must stay nullopt and not become an empty string; a present one keeps
        // the text it was sent with.
        const std::optional<std::string> rating =
            m.rating.present() ? std::optional(m.rating.text) : std::nullopt;
        // Whole items are compared, which covers the defaults too: a movie without a container
        // extension gets "mp4", a relative icon path becomes an absolute address on the panel, and
        // an empty path stays empty.
        EXPECT_EQ(movies[i],
                  VodItem(m.streamId, m.name, m.iconPath.empty() ? "" : panel->absolute(m.iconPath),
                          m.containerExtension.value_or("mp4"), rating))
            << i;
    }
    const auto channels = await(api->getLiveStreams());
    ASSERT_EQ(channels.size(), catalogue().channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        const ChannelRecord& c = catalogue().channels[i];
        EXPECT_EQ(channels[i],
                  LiveChannel(c.streamId, c.name, c.iconPath.empty() ? "" : panel->absolute(c.iconPath),
                              c.num, c.tvArchive, c.epgChannelId))
            << i;
    }
    const auto series = await(api->getSeries());
    ASSERT_EQ(series.size(), catalogue().series.size());
    for (size_t i = 0; i < series.size(); ++i) {
        const SeriesRecord& s = catalogue().series[i];
        EXPECT_EQ(series[i].seriesId(), s.seriesId);
        EXPECT_EQ(series[i].plot(), s.plot);
        EXPECT_EQ(series[i].rating(), s.rating.present() ? std::optional(s.rating.text) : std::nullopt);
    }
    // Comparing index by index also pins the order: the client must keep the panel's order and not
    // sort.
    const auto categories = await(api->getSeriesCategories());
    ASSERT_EQ(categories.size(), catalogue().seriesCategories.size());
    for (size_t i = 0; i < categories.size(); ++i)
        EXPECT_EQ(categories[i],
                  StreamCategory(catalogue().seriesCategories[i].id, catalogue().seriesCategories[i].name));
    EXPECT_EQ(await(api->getLiveCategories()).size(), catalogue().liveCategories.size());
    EXPECT_EQ(await(api->getVodCategories()).size(), catalogue().vodCategories.size());
}

TEST_F(XtreamApiTest, CategoryFilterIsSentAsGiven) {
    // Taken from an existing channel, so the expected count is at least one and an empty answer
    // cannot pass.
    const std::string category = catalogue().channels[0].categoryId;
    const auto expected = std::count_if(catalogue().channels.begin(), catalogue().channels.end(),
                                        [&](const ChannelRecord& c) { return c.categoryId == category; });
    EXPECT_EQ(await(api->getLiveStreams(category)).size(), size_t(expected));
    EXPECT_TRUE(requested("&action=get_live_streams&category_id=" + category));

    await(api->getVodStreams());
    // The await has completed, so the last seen request is the unfiltered one. Another request in
    // between would make back() look at the wrong entry. Without a category the parameter must be
    // left out altogether, not sent empty.
    const auto seen = panel->seenRequests();
    EXPECT_NE(seen.back().find("&action=get_vod_streams"), std::string::npos);
    EXPECT_EQ(seen.back().find("category_id"), std::string::npos);
}

TEST_F(XtreamApiTest, SeriesInfoSeasonsInOrder) {
    const auto& all = catalogue().series;
    // More than one season is required because a single one has no order to get wrong, and series
    // whose episodes come as an empty array are skipped because the client rejects that shape.
    const auto outOfOrder = std::find_if(all.begin(), all.end(), [](const SeriesRecord& s) {
        return s.seasonsOutOfOrder && !s.episodesAsEmptyArray && s.seasons.size() > 1;
    });
    ASSERT_NE(outOfOrder, all.end()) << "the generated catalogue has no series with seasons out of order";
    const auto seasons = await(api->getSeriesInfo(outOfOrder->seriesId));
    ASSERT_EQ(seasons.size(), outOfOrder->seasons.size());
    for (size_t i = 0; i < seasons.size(); ++i) {
        // Seasons must come back in the order of the record's own list, whichever order the panel
        // sent them in.
        const SeasonRecord& expected = outOfOrder->seasons[i];
        EXPECT_EQ(seasons[i].seasonNumber(), expected.number);
        ASSERT_EQ(seasons[i].episodes().size(), expected.episodes.size());
        for (size_t e = 0; e < expected.episodes.size(); ++e) {
            const Episode& got = seasons[i].episodes()[e];
            EXPECT_EQ(got.id(), expected.episodes[e].id);
            EXPECT_EQ(got.title(), expected.episodes[e].title);
            EXPECT_EQ(got.containerExtension(), expected.episodes[e].containerExtension);
            const auto& direct = expected.episodes[e].directSource;
            // An episode without a direct source gives an empty string; a present one is made
            // absolute against the panel.
            EXPECT_EQ(got.directSource(), direct ? panel->absolute(*direct) : "");
        }
    }
    // An "episodes" array, as panels send for an empty or unknown series, is not a shape we read.
    EXPECT_EQ(failureOf(api->getSeriesInfo(-5)).rfind("Exception: Unexpected type", 0), 0u);
}

TEST_F(XtreamApiTest, ShortGuideForms) {
    const auto& channels = catalogue().channels;
    // Returns a pointer into the catalogue, or null when no channel fits. The loop below checks
    // for null before using it.
    const auto pick = [&](auto predicate) {
        const auto it = std::find_if(channels.begin(), channels.end(), predicate);
        return it == channels.end() ? nullptr : &*it;
    };
    // One channel for each way a panel may send its guide: timestamps as numbers, no timestamps,
    // titles as plain text, and last the ordinary form, which excludes the other three.
    const ChannelRecord* forms[] = {
        pick([](const ChannelRecord& c) { return c.guideTimestampsAsNumbers; }),
        pick([](const ChannelRecord& c) { return c.guideWithoutTimestamps; }),
        pick([](const ChannelRecord& c) { return c.guidePlainTitles && !c.guideWithoutTimestamps; }),
        pick([](const ChannelRecord& c) {
            return !c.guidePlainTitles && !c.guideWithoutTimestamps && !c.guideTimestampsAsNumbers;
        }),
    };
    for (const ChannelRecord* form : forms) {
        ASSERT_NE(form, nullptr) << "the generated catalogue lacks a guide form";
        const ChannelRecord& channel = *form;
        // The guide depends on the current time, so the expectation is computed for the moment
        // before the request and again for the moment after it. If a programme ends at second 1000
        // and the request runs from 999 to 1000, the two lists start with different programmes,
        // the answer could match either, and the round is skipped.
        const long long before = QDateTime::currentSecsSinceEpoch();
        const auto programs = await(api->getShortEpg(channel.streamId, 6));
        EXPECT_TRUE(
            requested("&action=get_short_epg&stream_id=" + std::to_string(channel.streamId) + "&limit=6"));
        const auto expected = catalogue().guide(channel, before, 6);
        const auto after = catalogue().guide(channel, QDateTime::currentSecsSinceEpoch(), 6);
        const auto startOf = [](const std::vector<GuideEntry>& g) { return g.empty() ? 0 : g.front().start; };
        if (after.size() != expected.size() || startOf(after) != startOf(expected))
            continue; // a programme ended while the request was on its way
        ASSERT_EQ(programs.size(), expected.size()) << channel.streamId;
        for (size_t i = 0; i < programs.size(); ++i) {
            EXPECT_EQ(programs[i].title(), expected[i].title);
            EXPECT_EQ(programs[i].description(), expected[i].description);
            EXPECT_EQ(programs[i].start().toSecsSinceEpoch(), expected[i].start);
            EXPECT_EQ(programs[i].end().toSecsSinceEpoch(), expected[i].stop);
        }
        // Exactly one programme covers the present, so the entries must neither overlap now nor
        // leave a gap there.
        EXPECT_EQ(
            std::count_if(programs.begin(), programs.end(), [](const EpgProgram& p) { return p.isNow(); }),
            1);
    }
    // A bare array is accepted without a surrounding object. The title is Base64 for "A", and the
    // numeric timestamps 1 and 61 lie 60 seconds apart, hence one minute.
    FixedPanel array(200, "application/json",
                     R"([{"title":"QQ==","start_timestamp":1,"stop_timestamp":61}])");
    const auto bare = await(array.api()->getShortEpg(1));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].title(), "A");
    EXPECT_EQ(bare[0].durationMinutes(), 1);
    panel->setFault("get_short_epg", PanelFault{200, 0, PanelFault::Body::WrongTopLevel});
    EXPECT_TRUE(await(api->getShortEpg(channels[0].streamId)).empty());
}

TEST_F(XtreamApiTest, SubtitleDiscovery) {
    const auto& movies = catalogue().movies;
    const auto both = std::find_if(movies.begin(), movies.end(), [](const MovieRecord& m) {
        return !m.infoSubtitles.empty() && !m.movieDataSubtitles.empty();
    });
    ASSERT_NE(both, movies.end()) << "the generated catalogue has no movie with both subtitle lists";
    // Tracks from the info list come first, then those from the movie data, and the comparison
    // includes that order. A track without a language is called "Unknown", and its path is made
    // absolute.
    std::vector<SubtitleTrack> expected;
    for (const auto* list : {&both->infoSubtitles, &both->movieDataSubtitles})
        for (const auto& s : *list)
            expected.emplace_back(s.language.value_or("Unknown"), panel->absolute(s.path));
    EXPECT_EQ(await(api->getVodSubtitles(both->streamId)), expected);
    EXPECT_TRUE(requested("&action=get_vod_info&vod_id=" + std::to_string(both->streamId)));

    const auto& series = catalogue().series;
    const auto withTracks = std::find_if(series.begin(), series.end(),
                                         [](const SeriesRecord& s) { return !s.subtitles.empty(); });
    ASSERT_NE(withTracks, series.end());
    EXPECT_EQ(await(api->getSeriesSubtitles(withTracks->seriesId)).size(), withTracks->subtitles.size());

    // Failures of any kind are no tracks.
    EXPECT_TRUE(await(api->getVodSubtitles(-1)).empty());
    // Status, element type and JSON errors make other calls throw; here each one yields an empty
    // list.
    panel->setFault("get_vod_info", PanelFault{500});
    EXPECT_TRUE(await(api->getVodSubtitles(both->streamId)).empty());
    panel->setFault("get_vod_info", PanelFault{200, 0, PanelFault::Body::WrongElementType});
    EXPECT_TRUE(await(api->getVodSubtitles(both->streamId)).empty());
    panel->setFault("get_vod_info", PanelFault{200, 0, PanelFault::Body::NotJson});
    EXPECT_TRUE(await(api->getVodSubtitles(both->streamId)).empty());
}

TEST_F(XtreamApiTest, ServerSwapAndDispose) {
    // Requests use the record current at call time.
    api->setServer(XtreamServer("Demo", panel->baseUrl(), kUser, "stale"));
    EXPECT_NE(failureOf(api->login()), "");
    // The last argument is a separate stream address. Login still goes to the panel, while
    // liveUrl() builds on the stream address and drops its trailing slash.
    api->setServer(XtreamServer("Demo", panel->baseUrl(), kUser, kPassword, "http://cdn.example/"));
    EXPECT_NO_THROW(await(api->login()));
    EXPECT_EQ(api->liveUrl(7, "ts"), "http://cdn.example/live/" + kUser + "/" + kPassword + "/7.ts");

    PanelFault slow;
    slow.delayMs = 5000;
    panel->setFault("get_live_categories", slow);
    // A QCoro task starts running at the call, and the 5000 ms delay keeps it unfinished, so
    // dispose() meets a request that is still pending.
    auto pending = api->getLiveCategories();
    api->dispose();
    try {
        await(std::move(pending));
        ADD_FAILURE() << "a disposed client answered";
    } catch (const NetworkException& e) {
        // The failure must not be a time-out: that would mean the request had waited for its limit
        // instead of being ended by dispose().
        EXPECT_EQ(dynamic_cast<const TimeoutException*>(&e), nullptr) << errorText(e);
        EXPECT_EQ(errorText(e).find(kPassword), std::string::npos);
    }
    // Disposal is final: a call made afterwards fails as well, instead of opening a new request.
    EXPECT_THROW(await(api->getVodCategories()), NetworkException);
}

TEST(XtreamApiTransport, RefusedConnectionKeepsCredentialsOut) {
    // A port that was just free: nothing listens there.
    int port = 0;
    {
        // Listening without a port number lets the system choose a free one. The inner block
        // matters: the probe is destroyed at its end, which closes the port before the client
        // tries it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    XtreamApi api(XtreamServer("Gone", "http://127.0.0.1:" + std::to_string(port), kUser, kPassword));
    try {
        await(api.getLiveCategories());
        ADD_FAILURE() << "no failure";
    } catch (const NetworkException& e) {
        EXPECT_EQ(errorText(e).find(kPassword), std::string::npos) << errorText(e);
        // The user name is checked here too, because both credentials are part of the request
        // address and a message quoting that address would show them.
        EXPECT_EQ(errorText(e).find(kUser), std::string::npos) << errorText(e);
    }
}
