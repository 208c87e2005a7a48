// The demo panel's playlists, read by orv-cli as a user's client would: the panel's own list
// (get.php) and the standalone one with relative addresses and a guide of its own.

#include "panel_server.h"
#include "support/build_programs.h"
#include "support/test_panel.h"

#include <QProcess>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

// Runs orv-cli as a separate process and returns its standard output as one JSON value per line:
// the summary first, then the entries in list order. The exit code and standard error are
// overwritten on each call, so a caller must check them before reading again.
std::vector<Json> readList(const std::string& address, int& exitCode, std::string& error) {
    QProcess process;
    process.start(orvCliProgram(), {"playlist", "read", QString::fromStdString(address)});
    EXPECT_TRUE(process.waitForFinished(120000));
    exitCode = process.exitCode();
    error = process.readAllStandardError().toStdString();
    std::vector<Json> lines;
    // Splitting after the final newline leaves an empty last piece, and Json::parse would throw on
    // it.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            lines.push_back(Json::parse(line.toStdString()));
    return lines;
}

TEST(DemoPlaylists, ThePanelsOwnListHoldsItsWholeCatalogue) {
    PanelServer panel(PanelOptions{.channels = 12, .movies = 7, .series = 3});
    // The playlist has one entry per episode, so the summary's series count is compared with this
    // sum and not with the 3 series asked for.
    std::size_t episodes = 0;
    for (const auto& s : panel.catalogue().series)
        for (const auto& season : s.seasons)
            episodes += season.episodes.size();
    int exitCode = 0;
    std::string error;
    const auto lines =
        readList(panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus", exitCode, error);
    ASSERT_EQ(exitCode, 0) << error;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]["live"], 12);
    EXPECT_EQ(lines[0]["movies"], 7);
    EXPECT_EQ(lines[0]["series"], episodes);
    EXPECT_EQ(lines[0]["skipped"], 0);
    EXPECT_EQ(lines[0]["guides"], Json::array({panel.baseUrl() + "/xmltv.php?username=demo&password=demo"}));
    // The first channel is expected at lines[1] because lines[0] is the summary.
    const auto& first = panel.catalogue().channels.front();
    EXPECT_EQ(lines[1]["name"], first.name);
    EXPECT_EQ(lines[1]["url"], panel.baseUrl() + "/live/demo/demo/" + std::to_string(first.streamId) + ".ts");

    readList(panel.baseUrl() + "/get.php?username=demo&password=wrong&type=m3u_plus", exitCode, error);
    EXPECT_EQ(exitCode, 1);
    EXPECT_NE(error.find("HTTP 401"), std::string::npos) << error;
    // The password sent was "wrong", so the message must not repeat it. An error text that used
    // that word for another reason would fail here too.
    EXPECT_EQ(error.find("wrong"), std::string::npos) << error;
}

TEST(DemoPlaylists, TheStandaloneListNamesItsGuideAndResolvesItsAddresses) {
    PanelServer panel(liveOnlyPanel(10, 1));
    int exitCode = 0;
    std::string error;
    const auto lines = readList(panel.baseUrl() + "/playlist.m3u", exitCode, error);
    ASSERT_EQ(exitCode, 0) << error;
    // One summary line and ten channels, which also keeps lines[i + 1] in range below.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0]["guides"], Json::array({panel.baseUrl() + "/epg.xml.gz"}));
    bool archived = false;
    for (std::size_t i = 0; i < 10; ++i) {
        const auto& ch = panel.catalogue().channels[i];
        EXPECT_EQ(lines[i + 1]["url"],
                  panel.baseUrl() + "/live/demo/demo/" + std::to_string(ch.streamId) + ".ts");
        EXPECT_EQ(lines[i + 1]["catchup"].is_null(), !ch.tvArchive);
        // Without at least one archived channel, the check above would pass on a list that never
        // carries catch-up data.
        archived = archived || ch.tvArchive;
    }
    EXPECT_TRUE(archived) << "the demo catalogue has no archived channel to replay";

    httplib::Client client("127.0.0.1", panel.port());
    const auto guide = client.Get("/epg.xml.gz");
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->status, 200);
    ASSERT_GT(guide->body.size(), 2u);
    // These two bytes open every gzip stream, so the guide must arrive still compressed.
    EXPECT_EQ(guide->body.substr(0, 2), "\x1f\x8b");
}

} // namespace
