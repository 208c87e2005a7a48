// The desktop's media controls: a player page with real libmpv (headless) against the demo panel,
// its MediaSession on the private session bus this program runs under (dbus-run-session), driven
// and read by real clients (playerctl, gdbus) in child processes.
#include "mpris_service.h"
#include "support/run_until.h"
#include "support/test_panel.h"

#include "build_tree.h"
#include "panel_server.h"
#include "player/mpv_video_player.h"
#include "player/player_fakes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs a client to its end while this program keeps answering on the bus.
QString client(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!runUntil([&] { return process.state() == QProcess::NotRunning; }, 15000)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString playerctl(const QStringList& arguments) {
    return client(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=orvplayer")} + arguments);
}

bool nameOnBus(const QString& name) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

class MediaControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new PanelServer(withDemoStreams({.channels = 5, .movies = 5, .series = 1}));
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        if (!server->mediaReady())
            GTEST_SKIP() << "the demo streams could not be made: " << server->mediaFailure();
    }

    std::unique_ptr<PlayerController> open(const std::string& title, const std::string& path, bool isLive) {
        PlayerEnvironment env;
        env.createPlayer = mpvVideoPlayerFactory(MpvOptions("null", "null"));
        env.store = std::make_shared<FakeStore>();
        env.timers = qtTimerSource();
        env.fetchSubtitle = [](std::string) -> QCoro::Task<std::vector<SubtitleCue>> { co_return {}; };
        auto page = std::make_unique<PlayerController>(title, server->baseUrl() + path, isLive,
                                                       std::vector<SubtitleTrack>{}, env);
        page->open();
        return page;
    }

    std::string moviePath() const {
        const auto& movie = server->catalogue().movies.front();
        return "/movie/demo/demo/" + std::to_string(movie.streamId) + "." +
               movie.containerExtension.value_or("mp4");
    }

    static PanelServer* server;
};
PanelServer* MediaControls::server = nullptr;

bool playingPast(const PlayerController& page, double ms) {
    return !page.isLoading() && page.isPlaying() && page.positionMs() > ms;
}

} // namespace

TEST(MediaSessionRules, TitleAndArtworkAddress) {
    struct TitleCase {
        const char* title;
        bool isLive;
        const char* programme;
        const char* shown;
    };
    for (const auto& c : std::initializer_list<TitleCase>{
             {"News 24", true, "Morning Show", "News 24 - Morning Show"},
             {"News 24", true, "  ", "News 24"},
             {"News 24", true, "", "News 24"},
             {"Big Film", false, "Morning Show", "Big Film"}, // a programme means nothing for a film
             {"Show S1E2", false, "", "Show S1E2"},
         })
        EXPECT_EQ(MediaSession::displayTitle(c.title, c.isLive, c.programme).toStdString(), c.shown)
            << c.title;

    // What the desktop sees of a picture's address: where the picture is, never how it was asked for.
    struct ArtCase {
        const char* url;
        const char* published;
    };
    for (const auto& c : std::initializer_list<ArtCase>{
             {"http://panel.example/images/logo.png", "http://panel.example/images/logo.png"},
             {"https://cdn.example:8443/p/123.jpg", "https://cdn.example:8443/p/123.jpg"},
             {"https://cdn.example/p/123.jpg?size=300", "https://cdn.example/p/123.jpg"},
             {"http://user:secret@panel.example/logo.png", "http://panel.example/logo.png"},
             {"http://panel.example/img.php?username=u&password=p&id=3", "http://panel.example/img.php"},
             {"http://panel.example/img.php?token=abc123", "http://panel.example/img.php"},
             {"http://panel.example/img.php?pass=p&id=3", "http://panel.example/img.php"},
             {"http://panel.example/logo.png#key=abc", "http://panel.example/logo.png"},
             {"http://viewer@panel.example/logo.png?t=1#x", "http://panel.example/logo.png"},
             {"file:///home/someone/.ssh/id_rsa", ""},
             {"data:image/png;base64,iVBORw0KGgo=", ""},
             {"ftp://panel.example/logo.png", ""},
             {"javascript:alert(1)", ""},
             {"/images/logo.png", ""},
             {"", ""},
             {"not a url", ""},
         })
        EXPECT_EQ(MediaSession::publishableArtUrl(c.url).toStdString(), c.published) << c.url;
}

TEST_F(MediaControls, FilmIsShownAndDrivenFromTheDesktopAndLeavesWithThePage) {
    auto page = open("Big Film", moviePath(), false);
    const std::string art = server->baseUrl() + "/images/poster.png";
    QWindow window;
    auto session = std::make_unique<MediaSession>();
    session->setArtUrl(QString::fromStdString(art));
    session->setWindow(&window);
    session->setController(page.get());
    ASSERT_EQ(session->busName(), MediaSession::preferredBusName());

    ASSERT_TRUE(
        runUntil([&] { return page->hasError() || (playingPast(*page, 0) && page->durationMs() > 0); }));
    ASSERT_FALSE(page->hasError()) << page->error().toStdString();

    // What the desktop's media widget reads.
    EXPECT_EQ(playerctl({"status"}), "Playing");
    EXPECT_EQ(playerctl({"metadata", "xesam:title"}), "Big Film");
    EXPECT_EQ(playerctl({"metadata", "mpris:artUrl"}).toStdString(), art);
    const double lengthUs = playerctl({"metadata", "mpris:length"}).toDouble();
    EXPECT_NEAR(lengthUs, page->durationMs() * 1000, 1e6);
    const QString all = playerctl({"metadata"});
    EXPECT_FALSE(all.contains(QStringLiteral("/movie/"))) << all.toStdString(); // no stream address
    EXPECT_FALSE(all.contains(QStringLiteral("xesam:url"))) << all.toStdString();
    EXPECT_EQ(
        client("gdbus", {"call", "--session", "--dest", MediaSession::preferredBusName(), "--object-path",
                         "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get",
                         "org.mpris.MediaPlayer2.Player", "CanGoNext"}),
        "(<false>,)");

    // Changes are announced: a monitor sees PropertiesChanged for the pause and Seeked for the seeks.
    QProcess monitor;
    monitor.start(QStringLiteral("gdbus"),
                  {"monitor", "--session", "--dest", MediaSession::preferredBusName(), "--object-path",
                   "/org/mpris/MediaPlayer2"});
    ASSERT_TRUE(monitor.waitForStarted());
    runUntil([] { return false; }, 500); // the monitor subscribes

    playerctl({"play-pause"});
    ASSERT_TRUE(runUntil([&] { return !page->isPlaying(); }));
    EXPECT_EQ(playerctl({"status"}), "Paused");

    // Seek by an offset, then to a place (SetPosition with the current track).
    const double before = page->positionMs();
    playerctl({"position", "30+"});
    ASSERT_TRUE(runUntil([&] { return page->positionMs() > before + 25000; }));
    EXPECT_LT(page->positionMs(), before + 35000);
    playerctl({"position", "90"});
    ASSERT_TRUE(runUntil([&] { return std::abs(page->positionMs() - 90000) < 2000; }));
    const double reported = playerctl({"position"}).toDouble();
    EXPECT_NEAR(reported, 90.0, 2.0);
    // Past the end would be the next track; there is none, so nothing moves.
    playerctl({"position", QString::number(page->durationMs() / 1000 + 60) + "+"});
    runUntil([] { return false; }, 500);
    EXPECT_NEAR(page->positionMs(), 90000, 2000);

    playerctl({"play-pause"});
    ASSERT_TRUE(runUntil([&] { return page->isPlaying(); }));
    runUntil([] { return false; }, 1200);
    monitor.terminate();
    monitor.waitForFinished();
    const QString seen = QString::fromUtf8(monitor.readAllStandardOutput());
    EXPECT_TRUE(seen.contains(QStringLiteral("PropertiesChanged ('org.mpris.MediaPlayer2.Player'")))
        << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("'PlaybackStatus': <'Paused'>"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("'PlaybackStatus': <'Playing'>"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("org.mpris.MediaPlayer2.Player.Seeked"))) << seen.toStdString();

    // Raise brings the window forward.
    EXPECT_FALSE(window.isVisible());
    client("gdbus", {"call", "--session", "--dest", MediaSession::preferredBusName(), "--object-path",
                     "/org/mpris/MediaPlayer2", "--method", "org.mpris.MediaPlayer2.Raise"});
    EXPECT_TRUE(window.isVisible());

    // Stop leaves the page, as the back key does.
    bool closeAsked = false;
    QObject::connect(page.get(), &PlayerController::closeRequested, [&] { closeAsked = true; });
    playerctl({"stop"});
    EXPECT_TRUE(runUntil([&] { return closeAsked; }));

    // The page goes: so does the name.
    page->close();
    session.reset();
    EXPECT_FALSE(nameOnBus(MediaSession::preferredBusName()));
    EXPECT_EQ(client("playerctl", {"--list-all"}), "");
}

TEST_F(MediaControls, LiveChannelShowsItsProgrammeAndCannotSeek) {
    const auto& channel = server->catalogue().channels.front();
    auto page = open(channel.name, "/live/demo/demo/" + std::to_string(channel.streamId) + ".ts", true);
    MediaSession session;
    session.setController(page.get());
    session.setProgramme(QStringLiteral("Evening News"));
    ASSERT_TRUE(runUntil([&] { return page->hasError() || playingPast(*page, 0); }));
    ASSERT_FALSE(page->hasError()) << page->error().toStdString();

    EXPECT_EQ(playerctl({"metadata", "xesam:title"}).toStdString(), channel.name + " - Evening News");
    EXPECT_EQ(playerctl({"metadata", "mpris:length"}), ""); // a live stream has no length
    EXPECT_EQ(
        client("gdbus", {"call", "--session", "--dest", MediaSession::preferredBusName(), "--object-path",
                         "/org/mpris/MediaPlayer2", "--method", "org.freedesktop.DBus.Properties.Get",
                         "org.mpris.MediaPlayer2.Player", "CanSeek"}),
        "(<false>,)");
    const double before = page->positionMs();
    playerctl({"position", "60+"});
    runUntil([] { return false; }, 500);
    EXPECT_LT(page->positionMs(), before + 10000);

    page->close();
}
