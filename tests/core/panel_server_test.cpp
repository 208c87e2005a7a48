// The demo panel itself: what the client's own tests rely on (determinism, credentials, faults,
// the configuration document's shape, streams).

#include "build_tree.h"
#include "panel_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using nlohmann::json;

struct Fetched {
    int status = 0;
    std::string contentType;
    std::string body;
    bool failed = false; // transport failure (closed connection, short body)
};

// Opens a new client for each call, so no connection state passes from one request to the next.
// When no complete answer arrives, the status stays 0 and failed is set.
Fetched fetch(const PanelServer& server, const std::string& target, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", server.port());
    // Keeps the body as it was sent, with no unpacking by the client.
    client.set_decompress(false);
    auto res = client.Get(target, headers);
    if (!res)
        return Fetched{0, "", "", true};
    return Fetched{res->status, res->get_header_value("Content-Type"), res->body, false};
}

// An empty action leaves the parameter out, which makes the request a login. The extra text is
// appended as it is, so it must begin with "&".
std::string api(const std::string& action, const std::string& extra = {},
                const std::string& password = "demo") {
    std::string t = "/player_api.php?username=demo&password=" + password;
    if (!action.empty())
        t += "&action=" + action;
    return t + extra;
}

// Small enough to fetch and parse whole lists quickly; tests change single fields of the result
// when they need more.
PanelOptions small(std::uint64_t seed = 1) {
    PanelOptions o;
    o.seed = seed;
    o.channels = 40;
    o.movies = 60;
    o.series = 12;
    return o;
}

} // namespace

TEST(PanelServer, CatalogueIsDeterministicFromTheSeed) {
    // Two servers share seed 7 and must agree; the third, with seed 8, must differ.
    PanelServer a(small(7)), b(small(7)), c(small(8));
    for (const char* action : {"get_live_streams", "get_vod_streams", "get_series", "get_vod_categories"}) {
        // Addresses inside differ by port only.
        auto bodyOf = [&](PanelServer& s) {
            std::string body = fetch(s, api(action)).body;
            // Only the port after the host: the same digits may stand inside another number.
            const std::string port = "127.0.0.1:" + std::to_string(s.port());
            // The search may resume at the same place, because the replacement text does not
            // contain the pattern and so cannot match again.
            for (auto at = body.find(port); at != std::string::npos; at = body.find(port, at))
                body.replace(at, port.size(), "127.0.0.1:PORT");
            return body;
        };
        EXPECT_EQ(bodyOf(a), bodyOf(b)) << action;
        // Category lists are compared only between equal seeds.
        if (std::string(action) != "get_vod_categories") {
            EXPECT_NE(bodyOf(a), bodyOf(c)) << action;
        }
    }
    EXPECT_EQ(a.catalogue().movies.size(), 60u);
    EXPECT_EQ(json::parse(fetch(a, api("get_vod_streams")).body).size(), 60u);

    // A bigger catalogue starts with the same records.
    PanelOptions bigger = small(7);
    bigger.movies = 200;
    PanelServer d(bigger);
    // Index 59 is the last film of the smaller catalogue, so the shared run reaches its very end
    // and does not depend on the total.
    EXPECT_EQ(d.catalogue().movies[59].name, a.catalogue().movies[59].name);
}

TEST(PanelServer, ChecksCredentialsLikeAPanel) {
    PanelServer server(small());
    auto good = json::parse(fetch(server, api("")).body);
    EXPECT_EQ(good["user_info"]["status"], "Active");
    EXPECT_EQ(good["user_info"]["auth"], 1);
    EXPECT_EQ(good["server_info"]["url"], "127.0.0.1");
    // The port is sent as text, while auth above is a number.
    EXPECT_EQ(good["server_info"]["port"], std::to_string(server.port()));
    EXPECT_EQ(good["server_info"]["server_protocol"], "http");

    // A refused login still answers with status 200, and with this same object even where the
    // action would normally return a list. Clients have to look at auth, not at the status.
    for (const std::string action : {"", "get_live_streams", "get_series_info"}) {
        Fetched bad = fetch(server, api(action, "&series_id=1", "wrong"));
        EXPECT_EQ(bad.status, 200) << action;
        EXPECT_EQ(json::parse(bad.body), json::parse(R"({"user_info":{"auth":0}})")) << action;
    }
}

TEST(PanelServer, FiltersByCategoryAndAnswersInfoActions) {
    PanelServer server(small());
    const Catalogue& cat = server.catalogue();
    // Taken from an existing channel, so the filtered list cannot be empty and the loop over it
    // does check something.
    const std::string category = cat.channels.front().categoryId;
    auto list = json::parse(fetch(server, api("get_live_streams", "&category_id=" + category)).body);
    std::size_t expected = 0;
    for (const auto& ch : cat.channels)
        expected += ch.categoryId == category;
    ASSERT_EQ(list.size(), expected);
    for (const auto& e : list)
        EXPECT_EQ(e["category_id"], category);

    const SeriesRecord& s = cat.series.front();
    auto info =
        json::parse(fetch(server, api("get_series_info", "&series_id=" + std::to_string(s.seriesId))).body);
    // Episodes come as an object with one entry for each season, not as a list.
    ASSERT_TRUE(info["episodes"].is_object());
    EXPECT_EQ(info["episodes"].size(), s.seasons.size());

    auto guide = json::parse(fetch(server, api("get_short_epg", "&stream_id=1&limit=3")).body);
    EXPECT_EQ(guide["epg_listings"].size(), 3u);

    auto unknown = json::parse(fetch(server, api("get_vod_info", "&vod_id=5")).body);
    // For this id info is an array, so a reader that expects an object there has to allow for it.
    EXPECT_TRUE(unknown["info"].is_array());
}

TEST(PanelServer, InjectsFaultsUntilCleared) {
    PanelServer server(small());
    // Kept to show at the end that clearing the faults restores the same bytes.
    const std::string normal = fetch(server, api("get_vod_streams")).body;
    using B = PanelFault::Body;

    struct Case {
        B body;
        int status;
        const char* why;
    };
    const Case cases[] = {{B::Normal, 500, "status"},         {B::NotJson, 200, "not json"},
                          {B::Truncated, 200, "truncated"},   {B::WrongTopLevel, 200, "object"},
                          {B::WrongElementType, 200, "42"},   {B::Latin1NoCharset, 200, "latin1"},
                          {B::InvalidUtf8Json, 200, "utf-8"}, {B::CloseMidBody, 200, "closed"}};
    for (const auto& c : cases) {
        // Each pass replaces the fault set for this target by the one before, so no clearing is
        // needed in between.
        server.setFault("get_vod_streams", PanelFault{c.status, 0, c.body});
        Fetched f = fetch(server, api("get_vod_streams"));
        switch (c.body) {
        case B::Normal:
            EXPECT_EQ(f.status, 500);
            break;
        case B::NotJson:
        case B::Truncated:
            // accept() returns false on bad input where parse() would throw.
            EXPECT_FALSE(json::accept(f.body)) << c.why;
            break;
        case B::WrongTopLevel:
            EXPECT_TRUE(json::parse(f.body).is_object());
            break;
        case B::WrongElementType:
            // The list itself is valid, but its second element is a number in place of a record.
            EXPECT_TRUE(json::parse(f.body)[1].is_number());
            break;
        case B::Latin1NoCharset:
            // Decoded as Latin-1 the answer means what the UTF-8 one did.
            EXPECT_EQ(f.contentType, "text/html");
            // Accented letters sent as single bytes are not valid UTF-8, so the parser refuses the
            // text until it is converted.
            EXPECT_FALSE(json::accept(f.body));
            break;
        case B::InvalidUtf8Json:
            EXPECT_FALSE(json::accept(f.body));
            break;
        case B::CloseMidBody:
            EXPECT_TRUE(f.failed);
            break;
        default:
            break;
        }
        // Other targets are untouched.
        EXPECT_EQ(fetch(server, api("get_live_categories")).status, 200);
    }
    // "login" is the target for a request without an action.
    server.setFault("login", PanelFault{200, 0, B::Huge50MB});
    Fetched huge = fetch(server, api(""));
    EXPECT_GE(huge.body.size(), 50u * 1024 * 1024);
    // Searches only from 2048 bytes before the end. The status stands behind all the padding, so a
    // client has to read the whole body to find it.
    EXPECT_NE(huge.body.find(R"("status":"Active")", huge.body.size() - 2048), std::string::npos);

    server.clearFaults();
    EXPECT_EQ(fetch(server, api("get_vod_streams")).body, normal);
}

TEST(PanelServer, Latin1AnswerCarriesTheSameText) {
    PanelServer server(small());
    server.setFault("get_series", PanelFault{200, 0, PanelFault::Body::Latin1NoCharset});
    std::string latin = fetch(server, api("get_series")).body;
    std::string utf8;
    for (unsigned char ch : latin) {
        if (ch < 0x80) {
            utf8.push_back(char(ch));
        } else {
            // Latin-1 codes equal the first 256 Unicode code points, so each high byte becomes two
            // UTF-8 bytes. For é, 0xE9: 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is 0x29,
            // giving 0xA9.
            utf8.push_back(char(0xC0 | (ch >> 6)));
            utf8.push_back(char(0x80 | (ch & 0x3F)));
        }
    }
    // The fault must go before the next fetch, which supplies the UTF-8 answer to compare with.
    server.clearFaults();
    EXPECT_EQ(json::parse(utf8), json::parse(fetch(server, api("get_series")).body));
}

TEST(PanelServer, ServesTheConfigurationDocument) {
    PanelServer server(small());
    // Cuts off scheme, host and port, since fetch() takes only the path; the query with its key
    // stays on.
    const std::string path = server.configDocumentUrl().substr(server.baseUrl().size());
    auto doc = json::parse(fetch(server, path).body);
    const auto& fields = doc["fields"];
    // Every value is wrapped in an object named after its type, hence the long chains: a list sits
    // under arrayValue and values, a record under mapValue and fields.
    const auto& portal = fields["portals"]["arrayValue"]["values"][0]["mapValue"]["fields"];
    EXPECT_EQ(portal["address"]["stringValue"], server.baseUrl());
    EXPECT_EQ(portal["enabled"]["booleanValue"], true);
    EXPECT_EQ(portal["features"]["mapValue"]["fields"]["liveTV"]["booleanValue"], true);
    EXPECT_TRUE(fields["theme"]["mapValue"]["fields"]["containerOpacity"]["doubleValue"].is_number());
    EXPECT_EQ(fields["appVersions"]["mapValue"]["fields"]["windows"]["mapValue"]["fields"]["latestVersion"]
                    ["stringValue"],
              "1.0.0");

    server.updateConfig([](DemoConfig& c) {
        c.portals.clear();
        c.windows.latestVersion = "2.0.0";
    });
    doc = json::parse(fetch(server, path).body);
    EXPECT_TRUE(doc["fields"]["portals"]["arrayValue"]["values"].empty());

    server.setConfigDocumentJson(R"({"fields":{}})");
    // Compared as text, not parsed: a document set this way is served unchanged.
    EXPECT_EQ(fetch(server, path).body, R"({"fields":{}})");

    server.setFault("config", PanelFault{404});
    EXPECT_EQ(fetch(server, path).status, 404);
    server.clearFaults();
    // Brings back the demo configuration with its single portal, after both the edit and the
    // replaced document.
    server.resetConfig();
    EXPECT_EQ(json::parse(fetch(server, path).body)["fields"]["portals"]["arrayValue"]["values"].size(), 1u);

    // The document service refuses a wrong key and an unknown project.
    EXPECT_EQ(fetch(server, path.substr(0, path.find("?key=")) + "?key=other").status, 400);
    std::string otherProject = path;
    // Both texts are six characters long, and only the project part of the path changes.
    otherProject.replace(otherProject.find("/demo/"), 6, "/else/");
    EXPECT_EQ(fetch(server, otherProject).status, 404);
}

TEST(PanelServer, RecordsUserAgents) {
    PanelServer server(small());
    // The answers are ignored, as no media folder is set; only the recorded header matters, looked
    // up by the start of the path.
    fetch(server, "/live/demo/demo/1.ts", {{"User-Agent", "OrvPlayer/1.0"}});
    fetch(server, api("get_live_categories"), {{"User-Agent", "Other"}});
    EXPECT_EQ(server.seenUserAgents("/live/"), std::vector<std::string>{"OrvPlayer/1.0"});
    EXPECT_EQ(server.seenUserAgents("/player_api.php"), std::vector<std::string>{"Other"});
}

namespace {
// Looks for a file named ffmpeg in each folder of PATH, without running it.
bool ffmpegInstalled() {
    const char* path = std::getenv("PATH");
    // getenv returns null when the variable is unset, and a std::string must not be built from
    // null.
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        // For "/usr/bin:/bin" the first colon is at 8, giving "/usr/bin"; the search resumes at 9,
        // finds no further colon and takes the rest, "/bin".
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / "ffmpeg"))
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}
} // namespace

TEST(PanelServer, ServesStreamsAndSubtitles) {
    if (!ffmpegInstalled())
        GTEST_SKIP() << "ffmpeg is needed to make the demo streams";
    PanelOptions o = small();
    o.mediaDir = orv::demo::demoMediaCache();
    PanelServer server(o);
    ASSERT_TRUE(server.mediaReady());
    const Catalogue& cat = server.catalogue();

    Fetched ts = fetch(server, "/live/demo/demo/1.ts");
    EXPECT_EQ(ts.status, 200);
    ASSERT_FALSE(ts.body.empty());
    EXPECT_EQ(ts.body[0], '\x47'); // MPEG-TS sync byte

    Fetched playlist = fetch(server, "/live/demo/demo/1.m3u8");
    ASSERT_EQ(playlist.body.rfind("#EXTM3U", 0), 0u);
    // Cuts the first segment's path out of the playlist, from "/hls/" to the end of its line, and
    // requests it from the same server.
    const auto segment = playlist.body.find("/hls/");
    ASSERT_NE(segment, std::string::npos);
    EXPECT_EQ(
        fetch(server, playlist.body.substr(segment, playlist.body.find('\n', segment) - segment)).status,
        200);

    // Players seek with ranges.
    httplib::Client client("127.0.0.1", server.port());
    auto part = client.Get("/movie/demo/demo/" + std::to_string(cat.movies[0].streamId) + ".mp4",
                           {{"Range", "bytes=100-199"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    // Both ends of a byte range are included, so 100-199 is 100 bytes; status 206 marks a partial
    // answer.
    EXPECT_EQ(part->body.size(), 100u);

    const EpisodeRecord& episode = cat.series[0].seasons[0].episodes[0];
    EXPECT_EQ(
        fetch(server, "/series/demo/demo/" + std::to_string(episode.id) + "." + episode.containerExtension)
            .status,
        200);
    EXPECT_EQ(fetch(server, "/movie/demo/demo/42.mp4").status, 404);
    // Streams refuse a wrong password with 403, unlike player_api.php, which answers 200.
    EXPECT_EQ(fetch(server, "/live/demo/wrong/1.ts").status, 403);

    const ChannelRecord* archived = nullptr;
    const ChannelRecord* plain = nullptr;
    // The conditional picks which pointer to assign, so each ends at the last channel of its kind.
    for (const auto& ch : cat.channels)
        (ch.tvArchive ? archived : plain) = &ch;
    // The catalogue must hold both kinds of channel, as the checks below dereference both
    // pointers.
    ASSERT_TRUE(archived && plain);
    auto timeshift = [&](const ChannelRecord* ch) {
        return fetch(server, "/streaming/timeshift.php?username=demo&password=demo&stream=" +
                                 std::to_string(ch->streamId) + "&start=2024-03-09:07-05&duration=45")
            .status;
    };
    EXPECT_EQ(timeshift(archived), 200);
    EXPECT_EQ(timeshift(plain), 404);

    const MovieRecord* withSubtitles = nullptr;
    for (const auto& m : cat.movies)
        if (!m.infoSubtitles.empty() && !withSubtitles)
            withSubtitles = &m;
    ASSERT_TRUE(withSubtitles);
    Fetched subtitle = fetch(server, withSubtitles->infoSubtitles[0].path);
    EXPECT_EQ(subtitle.status, 200);
    EXPECT_NE(subtitle.body.find("Café"), std::string::npos);
    EXPECT_EQ(fetch(server, "/subtitles/movie/1/xx.srt").status, 404);

    for (const auto& ch : cat.channels)
        if (!ch.iconPath.empty()) {
            Fetched logo = fetch(server, ch.iconPath);
            EXPECT_EQ(logo.contentType, "image/png");
            // A PNG file starts with one non-text byte followed by these three letters, hence the
            // offset of 1.
            EXPECT_EQ(logo.body.substr(1, 3), "PNG");
            break;
        }

    server.setFault("stream", PanelFault{200, 0, PanelFault::Body::CloseMidBody});
    EXPECT_TRUE(fetch(server, "/live/demo/demo/1.ts").failed);
    server.setFault("subtitle", PanelFault{200, 0, PanelFault::Body::Latin1NoCharset});
    Fetched latin = fetch(server, withSubtitles->infoSubtitles[0].path);
    EXPECT_EQ(latin.contentType, "text/plain");
    // In Latin-1 é is the single byte 0xE9, whereas the normal answer above carries it as UTF-8.
    EXPECT_NE(latin.body.find("Caf\xe9"), std::string::npos);
}
