// orv-cli playlist read and replay end to end: files, and lists served by a real HTTP server on
// loopback (redirects, a body cut short, HTTP errors, the answer limit of the settings).

#include "support/build_programs.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Json = nlohmann::json;

// Standard output is kept parsed, one JSON value per line, while standard error stays raw text so
// that the tests can count its newlines or compare it whole.
struct CliRun {
    int exitCode = -1;
    std::vector<Json> lines;
    std::string error;
};

// Blocks until the program ends, for at most two minutes. Blank output lines are dropped, and any
// other line that is not JSON makes Json::parse throw and fails the test, so each call also checks
// that standard output holds nothing but JSON lines.
CliRun runCli(const QStringList& arguments, const QProcessEnvironment& environment = {}) {
    QProcess process;
    // With no environment given, the child inherits the one of this process. A given one replaces
    // it whole, so a caller that wants to add one variable has to start from systemEnvironment().
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(orvCliProgram(), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    CliRun run;
    run.exitCode = process.exitCode();
    run.error = process.readAllStandardError().toStdString();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            run.lines.push_back(Json::parse(line.toStdString()));
    return run;
}

const char* const kList =
    "#EXTM3U url-tvg=\"http://epg.example/guide.xml.gz\"\n"
    "#EXTINF:-1 tvg-id=\"one.tv\" group-title=\"News\" catchup=\"shift\" catchup-days=\"3\","
    "One\n"
    "streams/one.m3u8|User-Agent=Orv%20Test&Referer=http://ref.example/\n"
    "#EXTINF:-1 group-title=\"Films\",Two\n/movie/u/p/2.mkv\n"
    "#EXTINF:-1,Three\n//cdn.example/three.ts\n";

// A server on loopback that answers every connection with the same bytes and closes it: for
// answers that end early, which a well-behaved server library will not send.
class RawServer {
public:
    // The socket is bound and listening before the thread starts, so address() works as soon as
    // the object exists, and a client that connects early waits in the backlog. The thread comes
    // last because it uses _socket and _answer.
    explicit RawServer(std::string answer) : _answer(std::move(answer)) {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_socket, 8);
        // The address was bound with port 0, which lets the system choose a free one; getsockname
        // is how the chosen port becomes known.
        socklen_t length = sizeof address;
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            // Clients are served one after another. A failing accept is the only way out of this
            // loop, and the destructor relies on it.
            while (true) {
                const int client = ::accept(_socket, nullptr, nullptr);
                if (client < 0)
                    return;
                char request[4096];
                std::string seen;
                // The request header is read up to its blank line before the answer goes out,
                // since closing a socket with unread input can reset the connection and lose the
                // answer. The search runs over all the text so far because the blank line may be
                // split between two reads.
                while (seen.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t got = ::recv(client, request, sizeof request, 0);
                    if (got <= 0)
                        break;
                    seen.append(request, std::size_t(got));
                }
                ::send(client, _answer.data(), _answer.size(), MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    // The shutdown wakes the thread blocked in accept, which then returns an error and ends the
    // loop. Without that the join would wait forever.
    ~RawServer() {
        ::shutdown(_socket, SHUT_RDWR);
        ::close(_socket);
        _thread.join();
    }
    QString address(const char* path) const { return QString("http://127.0.0.1:%1%2").arg(_port).arg(path); }

private:
    std::string _answer;
    int _socket = -1;
    int _port = 0;
    std::thread _thread;
};

// A new fixture is built for each test, so every test has its own server, port and temporary
// directory.
struct PlaylistCli : ::testing::Test {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    QTemporaryDir dir;

    void SetUp() override {
        server.Get("/lists/sub/list.m3u", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kList, "audio/x-mpegurl");
        });
        // The Location has no scheme, so the client must take it over from the request. The
        // handler captures this and reads port when a request arrives, because at registration the
        // port is still 0.
        server.Get("/start/here.m3u", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "//127.0.0.1:" + std::to_string(port) + "/lists/sub/list.m3u");
        });
        // A redirect that leaves HTTP for a local file; the failure test expects it to end with
        // exit code 1 and no output.
        server.Get("/to-file.m3u", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "file:///etc/hosts");
        });
        server.Get("/get.php", [](const httplib::Request&, httplib::Response& res) {
            res.status = 403;
            res.set_content("<html>Forbidden</html>", "text/html");
        });
        server.Get("/empty.m3u", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("#EXTM3U\n# nothing here\n", "audio/x-mpegurl");
        });
        // Each round adds 37 bytes, so the list ends just past 2 MiB: over the limit of 1 MB that
        // one run sets, yet accepted by the run without that setting.
        server.Get("/big.m3u", [](const httplib::Request&, httplib::Response& res) {
            std::string big = "#EXTM3U\n";
            while (big.size() < 2 * 1024 * 1024)
                big += "#EXTINF:-1,Filler\nhttp://h/filler.ts\n";
            res.set_content(big, "audio/x-mpegurl");
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // The tests and TearDown need a server that is already running: a stop() that came before
        // the listening began would leave join waiting.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen_after_bind return, which lets the join finish, so the order matters.
    void TearDown() override {
        server.stop();
        thread.join();
    }

    QString address(const std::string& path) const {
        return QString::fromStdString("http://127.0.0.1:" + std::to_string(port) + path);
    }
};

// The same list is read directly and through the redirect from /start/here.m3u. Resolving against
// the requested address instead of the final one would give /start/streams/one.m3u8 and fail the
// second round.
TEST_F(PlaylistCli, ReadsAServedListResolvingAgainstTheFinalAddress) {
    for (const char* path : {"/lists/sub/list.m3u", "/start/here.m3u"}) {
        SCOPED_TRACE(path);
        const CliRun run = runCli({"playlist", "read", address(path)});
        ASSERT_EQ(run.exitCode, 0) << run.error;
        // One summary line and one line for each of the three entries.
        ASSERT_EQ(run.lines.size(), 4u);
        EXPECT_EQ(run.lines[0],
                  Json::parse(R"({"entries":3,"live":2,"movies":1,"series":0,"groups":2,"skipped":0,
            "guides":["http://epg.example/guide.xml.gz"],"shift":null})"));
        const std::string origin = "http://127.0.0.1:" + std::to_string(port);
        // This comparison ignores the order of keys, because Json keeps its objects sorted. The
        // values show the conversions: catchup-days="3" becomes a number and Orv%20Test is
        // decoded.
        EXPECT_EQ(run.lines[1],
                  Json::parse(R"({"index":0,"name":"One","groups":["News"],"kind":"live",
            "url":")" + origin +
                              R"(/lists/sub/streams/one.m3u8","tvg_id":"one.tv","tvg_name":null,"logo":null,
            "number":null,"shift":null,"catchup":{"mode":"shift","source":null,"days":3},
            "user_agent":"Orv Test","referrer":"http://ref.example/","protected":false})"));
        EXPECT_EQ(run.lines[2]["url"], origin + "/movie/u/p/2.mkv");
        EXPECT_EQ(run.lines[2]["kind"], "movie");
        EXPECT_EQ(run.lines[3]["url"], "http://cdn.example/three.ts");
    }
    // The keys of every line come in the documented order.
    QProcess process;
    // runCli would parse the lines and lose the order of their keys, so this run looks at the raw
    // bytes.
    process.start(orvCliProgram(), {"playlist", "read", address("/lists/sub/list.m3u"), "--limit", "1"});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    // The limit bounds the entry lines alone: the summary is still printed and still counts 3
    // entries.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(
        lines[0].startsWith("{\"entries\":3,\"live\":2,\"movies\":1,\"series\":0,\"groups\":2,\"skipped\":0,"
                            "\"guides\":["));
    EXPECT_TRUE(lines[1].startsWith(
        "{\"index\":0,\"name\":\"One\",\"groups\":[\"News\"],\"kind\":\"live\",\"url\":"));
    EXPECT_TRUE(lines[1].endsWith(
        "\"user_agent\":\"Orv Test\",\"referrer\":\"http://ref.example/\",\"protected\":false}"));
}

TEST_F(PlaylistCli, FailuresSayWhyOnOneLineWithoutTheCredentials) {
    struct Failure {
        QString source;
        std::string says;
    };
    const std::string body = kList;
    // The body is a complete, valid list, but the header promises 500 bytes more than are sent.
    // Only the early close tells the reader that something is wanting.
    const RawServer cut("HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: " +
                        std::to_string(body.size() + 500) + "\r\n\r\n" + body);
    // The sources cover a cut body, an HTTP error, a list without entries, a refused connection
    // and an absent file. The refused case counts on nothing listening on port 1 of loopback.
    const std::vector<Failure> failures = {
        {cut.address("/cut.m3u"), "closed"},
        {address("/get.php?username=someone&password=Secret99&type=m3u_plus"), "HTTP 403"},
        {address("/empty.m3u"), "Not a playlist: no entries"},
        {address("/to-file.m3u"), ""},
        {"http://127.0.0.1:1/get.php?username=someone&password=Secret99", "refused"},
        {dir.filePath("missing.m3u"), "Cannot read the playlist file"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.source.toStdString());
        const CliRun run = runCli({"playlist", "read", f.source});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.lines.empty());
        // Exactly one newline means one line of message, its own line end included.
        EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1) << run.error;
        EXPECT_NE(run.error.find(f.says), std::string::npos) << run.error;
        EXPECT_EQ(run.error.find("Secret99"), std::string::npos) << run.error;
    }
    // The panel answer limit of the settings bounds a list too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORV_PANEL_ANSWER_LIMIT_MB", "1");
    const CliRun limited = runCli({"playlist", "read", address("/big.m3u")}, environment);
    EXPECT_EQ(limited.exitCode, 1);
    EXPECT_NE(limited.error.find("Answer too large (over 1 MB)"), std::string::npos) << limited.error;
    // The same list reads well without the variable, so it was the limit that made the run before
    // fail.
    EXPECT_EQ(runCli({"playlist", "read", address("/big.m3u"), "--limit", "0"}).exitCode, 0);
}

TEST_F(PlaylistCli, ReadsAFileAndReplaysItsEntries) {
    QFile file(dir.filePath("list.m3u"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The list has Windows line ends and gives catchup-days once, in its header. Entry 0 names a
    // catch-up mode, entry 1 has no catch-up attribute and entry 2 has only a template. Of the
    // four address lines the last, relative one is counted as skipped, which leaves 3 entries.
    file.write("#EXTM3U catchup-days=\"2\"\r\n"
               "#EXTINF:-1 catchup=\"xc\",Panel channel\r\nhttp://panel.example:8080/live/u/p/42.ts\r\n"
               "#EXTINF:-1,No archive\r\nhttp://h/plain.ts\r\n"
               "#EXTINF:-1 catchup-source=\"http://arch.example/{Y}{m}{d}/{duration:60}\",Default\r\n"
               "rtsp://cam.example/live\r\n"
               "relative/skipped.ts\r\n");
    file.close();
    const CliRun read = runCli({"playlist", "read", file.fileName(), "--limit", "1"});
    ASSERT_EQ(read.exitCode, 0) << read.error;
    ASSERT_EQ(read.lines.size(), 2u);
    EXPECT_EQ(read.lines[0]["entries"], 3);
    EXPECT_EQ(read.lines[0]["skipped"], 1);

    // The programme lasts 90 minutes. Passing the present time as well makes the result
    // independent of the clock: the start lies 13 hours back, well inside the 2 days of the
    // header.
    const QStringList times = {"--start", "2026-12-17T20:00:00Z", "--end", "2026-12-17T21:30:00Z",
                               "--now",   "2026-12-18T09:00:00Z"};
    const CliRun xc = runCli(QStringList{"playlist", "replay", file.fileName(), "--entry", "0"} + times);
    ASSERT_EQ(xc.exitCode, 0) << xc.error;
    ASSERT_EQ(xc.lines.size(), 1u);
    // The replay address is built from the live one: /live/u/p/42.ts gives the u, p and 42.ts, and
    // between them go the length in minutes and the start, 90 and 2026-12-17:20-00.
    EXPECT_EQ(xc.lines[0],
              Json::parse(R"({"url":"http://panel.example:8080/timeshift/u/p/90/2026-12-17:20-00/42.ts"})"));
    const CliRun byDefault =
        runCli(QStringList{"playlist", "replay", file.fileName(), "--entry", "2"} + times);
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.error;
    // {duration:60} is the length in units of 60 seconds: 5400 / 60 = 90. The date fields come
    // from the start.
    EXPECT_EQ(byDefault.lines[0]["url"], "http://arch.example/20261217/90");

    struct Refusal {
        QStringList arguments;
        std::string says;
    };
    // Entry 1 shows that catchup-days in the header alone gives no catch-up. The second start lies
    // 61 hours before the given time, past the 48 of the archive. Entries count from 0, so 3 is
    // the first number out of range.
    const std::vector<Refusal> refusals = {
        {QStringList{"--entry", "1"} + times, "No catch-up for this channel\n"},
        {{"--entry", "0", "--start", "2026-12-15T20:00:00Z", "--end", "2026-12-15T21:00:00Z", "--now",
          "2026-12-18T09:00:00Z"},
         "Outside the archive (2 days)\n"},
        {QStringList{"--entry", "3"} + times, "No entry 3 in the playlist (it has 3)\n"},
    };
    for (const Refusal& r : refusals) {
        const CliRun run = runCli(QStringList{"playlist", "replay", file.fileName()} + r.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.error, r.says);
        EXPECT_TRUE(run.lines.empty());
    }
}

} // namespace
