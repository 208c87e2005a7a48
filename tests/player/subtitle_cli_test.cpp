// orv-cli's subtitles command against files on disk and on the demo panel: it prints what the
// player would show.
#include "panel_server.h"
#include "support/build_programs.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

// What one run of the program left behind; exitCode stays -1 if it did not start or finish in
// time, which matches none of the codes the tests expect.
struct CliRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
    std::string errors;
};

// Blocks this thread without running its event loop, so a server the program talks to must be able
// to answer meanwhile.
CliRun runCli(const QStringList& arguments) {
    QProcess process;
    process.start(orvCliProgram(), arguments);
    CliRun run;
    // False when the program could not start as well as after 60 seconds. Output and errors then
    // stay empty.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.errors = process.readAllStandardError().toStdString();
    // The program prints one JSON object per line. Splitting leaves an empty piece after the last
    // line end, which would fail to parse, so empty pieces are skipped.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            run.lines.push_back(nlohmann::json::parse(line.toStdString()));
    return run;
}

// The expected object for a cue without special placement. Whole objects are compared, so an
// unexpected "top" key would fail the test; cues at the top get the key added by the caller.
nlohmann::json cue(long long start, long long end, const std::string& text) {
    return {{"start_ms", start}, {"end_ms", end}, {"text", text}};
}

} // namespace

TEST(SubtitleCli, ReadsALocalFileAsThePlayerDoes) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("film.srt").toStdString();
    // Windows-1252, CR line ends, no counter, an override tag: every one read as a player reads it.
    std::ofstream(path, std::ios::binary)
        << "00:00:01,000 --> 00:00:02,500\r{\\an8}Caf\xE9 &amp; cr\xE8me\r\r"
           "00:01:00,000 --> 00:01:01,000\r<i>Bye</i>\r";
    const CliRun run = runCli({"subtitles", "read", QString::fromStdString(path)});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Traces the decoding: byte E9 is an accented e in Windows-1252 and becomes C3 A9 in UTF-8,
    // &amp; becomes a plain ampersand, and the override tag disappears from the text but sets
    // "top".
    auto top = cue(1000, 2500, "Caf\xC3\xA9 & cr\xC3\xA8me");
    top["top"] = true;
    EXPECT_EQ(run.lines, (std::vector<nlohmann::json>{top, cue(60000, 61000, "Bye")}));

    // A declared charset is taken at its word.
    const CliRun declared = runCli(
        {"subtitles", "read", QString::fromStdString(path), "--content-type", "text/plain; charset=utf-8"});
    // The same bytes now fail: a lone E9 is not valid UTF-8, and a declared charset rules out the
    // fallback to Windows-1252. Nothing is printed before the error.
    EXPECT_EQ(declared.exitCode, 1);
    EXPECT_TRUE(declared.lines.empty());
    EXPECT_NE(declared.errors.find("Invalid UTF-8"), std::string::npos) << declared.errors;

    // A file that cannot be read ends with 1, a command without its argument with 2, so scripts
    // can tell the two apart.
    const CliRun missing = runCli({"subtitles", "read", dir.filePath("none.srt")});
    EXPECT_EQ(missing.exitCode, 1);
    const CliRun usage = runCli({"subtitles", "read"});
    EXPECT_EQ(usage.exitCode, 2);
}

TEST(SubtitleCli, ReadsTheDemoPanelsAwkwardFilesByAddress) {
    // Must outlive the runs below, since the program fetches from it by address.
    PanelServer server(PanelOptions{.movies = 8});
    // The test leans on the second film being the one with the subtitle files. The assertion stops
    // here if the catalogue changes, before the requests fail for a less clear reason.
    const MovieRecord& film = server.catalogue().movies.at(1);
    ASSERT_TRUE(film.tracksFilm);
    const auto address = [&](const std::string& name) {
        return QString::fromStdString(
            server.absolute("/subtitles/movie/" + std::to_string(film.streamId) + "/" + name));
    };

    // UTF-8 served without a charset: not Latin-1.
    const CliRun plain = runCli({"subtitles", "read", address("utf8_plain.srt")});
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    ASSERT_EQ(plain.lines.size(), 3u);
    EXPECT_EQ(plain.lines[0]["text"], "Caf\xC3\xA9 at the top \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(plain.lines[0]["top"], true);
    EXPECT_EQ(plain.lines[1], cue(6000, 10000, "Tom & Jerry <3"));
    // The same bytes with a charset given on the command line.
    const CliRun latin = runCli(
        {"subtitles", "read", address("utf8_plain.srt"), "--content-type=text/plain; charset=iso-8859-1"});
    // Each byte becomes a character of its own: C3 A9 turns into two characters, written C3 83 C2
    // A9 in UTF-8. Byte 80 becomes U+0080 and not the euro sign, so ISO-8859-1 is not treated as
    // Windows-1252 here. The option is also accepted in its form with an equals sign.
    ASSERT_EQ(latin.exitCode, 0) << latin.errors;
    EXPECT_EQ(latin.lines.at(0)["text"], "Caf\xC3\x83\xC2\xA9 at the top \xC3\xA2\xC2\x80\xC2\x94 "
                                         "\xC3\xA6\xC2\x97\xC2\xA5\xC3\xA6\xC2\x9C\xC2\xAC");

    const CliRun utf16 = runCli({"subtitles", "read", address("utf16.srt")});
    ASSERT_EQ(utf16.exitCode, 0) << utf16.errors;
    // The literal is split after \xBC because a hex escape takes in all hex digits that follow,
    // and the "b" and "e" of the next word are such digits.
    EXPECT_EQ(utf16.lines, (std::vector<nlohmann::json>{cue(1000, 5000,
                                                            "\xC3\x84rger \xC3\xBC"
                                                            "ber \xC3\x96l"),
                                                        cue(6000, 10000, "Zweite Zeile")}));
    const CliRun cp1252 = runCli({"subtitles", "read", address("cp1252.srt")});
    ASSERT_EQ(cp1252.exitCode, 0) << cp1252.errors;
    // Split for the same reason: "Caf" and "5" begin with hex digits.
    EXPECT_EQ(cp1252.lines.at(0)["text"], "\xE2\x80\x9C"
                                          "Caf\xC3\xA9\xE2\x80\x9D, na\xC3\xAFve \xE2\x82\xAC"
                                          "5");

    const CliRun styled = runCli({"subtitles", "read", address("styled.vtt")});
    ASSERT_EQ(styled.exitCode, 0) << styled.errors;
    auto first = cue(1000, 5000, "At the top & more");
    first["top"] = true;
    EXPECT_EQ(styled.lines, (std::vector<nlohmann::json>{first, cue(6000, 10000, "Voices and idiomas")}));

    // An HTTP failure ends with the same code as a missing local file, with the status named in
    // the error text.
    const CliRun notFound = runCli({"subtitles", "read", address("nothing.srt")});
    EXPECT_EQ(notFound.exitCode, 1);
    EXPECT_NE(notFound.errors.find("404"), std::string::npos) << notFound.errors;
}

// A subtitle file read by address has the player's size limit: one that keeps coming is cut off at
// that limit, not read to the panel answers' much larger one.
TEST(SubtitleCli, AFileByAddressHasThePlayersSizeLimit) {
    PanelServer server(PanelOptions{.movies = 8});
    const MovieRecord& film = server.catalogue().movies.at(1);
    // The panel answers with status 200, so the run can fail on the size of the body alone and not
    // on the status.
    server.setFault("subtitle", {200, 0, PanelFault::Body::Huge50MB});
    const CliRun run =
        runCli({"subtitles", "read",
                QString::fromStdString(server.absolute("/subtitles/movie/" + std::to_string(film.streamId) +
                                                       "/utf8_plain.srt"))});
    EXPECT_EQ(run.exitCode, 1);
    // No cue from the part already received may be printed; the file is refused as a whole.
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.errors.find("Answer too large (over 20 MB)"), std::string::npos) << run.errors;
}
