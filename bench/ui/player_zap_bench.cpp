// Changing live channels, under a display, against the demo panel on loopback, on its MPEG-TS and
// its HLS channels. Each figure runs from the key press (or the page push) to the first frame of
// the new stream presented in a window, all in the same run:
//
//   ZapInPlace   the real player page, Page Up: the same player loads the next channel;
//   OpenAnew     the same channels opened by pushing a new player page (the previous one popped);
//   BareLibmpv   a minimal libmpv client with default options and its own window, no Qt page:
//                `loadfile <address> replace` on a running handle.
//
// A frame counts as presented at the first window swap after mpv reported that the new stream
// started playing (for the bare client: mpv's own playback-restart, which follows the first frame
// handed to its video output). Ratios are printed with the absolute figures; nothing is asserted.
// The in-place figure includes stopping the previous stream (mpv closes it before opening the
// next); opening anew does not, as the user left the previous page before the key press.
// Run under a display: player_zap_bench [--with-audio] [benchmark options]; ZAP_TRACE=1 prints
// when each change was seen loading, started and presented.

#include "app_driver.h"
#include "player/mpv_video_player.h"
#include "screens/player_controller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <mpv/client.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

Q_IMPORT_QML_PLUGIN(OrvPlugin)

using namespace app_driver;

namespace {

RunningApp* app = nullptr;
PanelServer* panel = nullptr;
// Mean milliseconds by benchmark and stream kind ("ts", "m3u8").
std::map<std::string, std::map<std::string, double>> meanMs;
constexpr int ringSize = 4;

std::string channelUrl(size_t i, const std::string& ext) {
    return panel->baseUrl() + "/live/demo/demo/" +
           std::to_string(panel->catalogue().channels.at(i).streamId) + "." + ext;
}

QJsonArray ringOf(const std::string& ext) {
    QJsonArray channels;
    for (size_t i = 0; i < ringSize; ++i) {
        const auto& c = panel->catalogue().channels.at(i);
        channels.append(QJsonObject{{QStringLiteral("streamId"), double(c.streamId)},
                                    {QStringLiteral("name"), QString::fromStdString(c.name)},
                                    {QStringLiteral("num"), c.num},
                                    {QStringLiteral("url"), QString::fromStdString(channelUrl(i, ext))}});
    }
    return channels;
}

void pushPlayer(const std::string& ext, int index) {
    const QJsonArray channels = ringOf(ext);
    const QJsonObject channel = channels.at(index).toObject();
    const QJsonObject arguments{{QStringLiteral("title"), channel.value(QStringLiteral("name"))},
                                {QStringLiteral("url"), channel.value(QStringLiteral("url"))},
                                {QStringLiteral("isLive"), true},
                                {QStringLiteral("subtitles"), QJsonArray()},
                                {QStringLiteral("channels"), channels},
                                {QStringLiteral("channelIndex"), index}};
    QQmlExpression push(qmlContext(app->window), app->window,
                        QStringLiteral("AppNavigator.push(\"PlayerScreen.qml\", %1)")
                            .arg(QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))));
    push.evaluate();
}

PlayerController* topPlayer() {
    QQuickItem* page = app->topPage();
    return page && QByteArray(page->metaObject()->className()).startsWith("PlayerScreen")
               ? page->findChild<PlayerController*>()
               : nullptr;
}

std::shared_ptr<MpvVideoPlayer> engineOf(PlayerController* playback) {
    return playback ? std::dynamic_pointer_cast<MpvVideoPlayer>(playback->videoPlayer()) : nullptr;
}

void leavePlayer() {
    while (topPlayer()) {
        QTest::keyClick(app->window, Qt::Key_Escape);
        QTest::qWaitFor([] { return !topPlayer() && !app->stackBusy(); }, 10000);
    }
}

// From `clock`'s start to the first window swap after the page's engine reports the new stream
// playing; -1 when that does not happen within 20 s.
double presentedMs(const QElapsedTimer& clock, const std::function<PlayerController*()>& page) {
    std::atomic<bool> armed{false};
    std::atomic<qint64> presentedNs{0};
    auto swaps = QObject::connect(
        app->window, &QQuickWindow::frameSwapped, app->window,
        [&] {
            if (armed && presentedNs == 0)
                presentedNs = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    double tNotStarted = -1, tStarted = -1;
    const bool ok = QTest::qWaitFor(
        [&] {
            PlayerController* playback = page();
            const auto engine = engineOf(playback);
            if (engine && !engine->hasPlaybackStarted() && tNotStarted < 0)
                tNotStarted = clock.nsecsElapsed() / 1e6;
            if (!armed && engine && engine->hasPlaybackStarted() && !playback->hasError()) {
                armed = true;
                tStarted = clock.nsecsElapsed() / 1e6;
            }
            return presentedNs != 0 || (playback && playback->hasError());
        },
        20000);
    QObject::disconnect(swaps);
    if (getenv("ZAP_TRACE"))
        std::fprintf(stderr, "loading seen %.0f, started %.0f, presented %.0f\n", tNotStarted, tStarted,
                     presentedNs / 1e6);
    return ok && presentedNs != 0 ? double(presentedNs) / 1e6 : -1;
}

void record(benchmark::State& state, const std::string& name, const std::string& ext, double total) {
    const double mean = total / double(state.iterations());
    meanMs[name][ext] = mean;
    state.counters["mean_ms"] = mean;
}

void zapInPlace(benchmark::State& state, const std::string& ext) {
    leavePlayer();
    pushPlayer(ext, 0);
    if (!QTest::qWaitFor([] { return topPlayer() && topPlayer()->isPlaying(); }, 30000)) {
        state.SkipWithError("the first channel did not play");
        return;
    }
    QTest::qWait(500);
    double total = 0;
    int step = 0;
    for (auto _ : state) {
        // Up and down in turn, so the same two channels are the targets throughout.
        const auto key = step++ % 2 == 0 ? Qt::Key_PageUp : Qt::Key_PageDown;
        QElapsedTimer clock;
        clock.start();
        QTest::keyPress(app->window, key);
        QTest::keyRelease(app->window, key);
        const double ms = presentedMs(clock, topPlayer);
        if (ms < 0) {
            state.SkipWithError("the next channel did not show");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
        QTest::qWait(300);
    }
    record(state, "ZapInPlace", ext, total);
    leavePlayer();
}

void openAnew(benchmark::State& state, const std::string& ext) {
    double total = 0;
    int step = 0;
    for (auto _ : state) {
        leavePlayer();
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        pushPlayer(ext, 1 - step++ % 2);
        const double ms = presentedMs(clock, topPlayer);
        if (ms < 0) {
            state.SkipWithError("the channel did not show");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    record(state, "OpenAnew", ext, total);
    leavePlayer();
}

// A minimal libmpv client in a process of its own (its video window must not share the Qt
// process's X connection): default options and its own window, only the user agent the panel
// expects (and no audio output when the run asks for none). Loads `first`, then alternates between
// `a` and `b` with `loadfile <address> replace` and prints each time to playback restart in ms.
int bareClient(const std::string& first, const std::string& a, const std::string& b, int iterations,
               bool audioNull) {
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    if (!mpv)
        return 1;
    mpv_set_option_string(mpv, "user-agent", "OrvPlayer/1.0");
    if (audioNull)
        mpv_set_option_string(mpv, "ao", "null");
    if (mpv_initialize(mpv) < 0)
        return 1;
    const auto loadAndWait = [mpv](const std::string& url) -> double {
        QElapsedTimer clock;
        clock.start();
        const char* args[] = {"loadfile", url.c_str(), "replace", nullptr};
        mpv_command(mpv, args);
        bool loaded = false;
        while (clock.elapsed() < 20000) {
            mpv_event* event = mpv_wait_event(mpv, 1.0);
            if (event->event_id == MPV_EVENT_FILE_LOADED)
                loaded = true;
            else if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && loaded)
                return double(clock.nsecsElapsed()) / 1e6;
            else if (event->event_id == MPV_EVENT_END_FILE &&
                     static_cast<mpv_event_end_file*>(event->data)->reason == MPV_END_FILE_REASON_ERROR)
                return -1;
        }
        return -1;
    };
    if (loadAndWait(first) < 0)
        return 1;
    for (int i = 0; i < iterations; ++i) {
        std::printf("%.3f\n", loadAndWait(i % 2 == 0 ? a : b));
        std::fflush(stdout);
        QThread::msleep(300);
    }
    mpv_terminate_destroy(mpv);
    return 0;
}

bool audioNull = true;

void bareLibmpv(benchmark::State& state, const std::string& ext) {
    QProcess client;
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--bare"), QString::fromStdString(channelUrl(0, ext)),
                  QString::fromStdString(channelUrl(1, ext)), QString::fromStdString(channelUrl(0, ext)),
                  QString::number(state.max_iterations),
                  audioNull ? QStringLiteral("1") : QStringLiteral("0")});
    if (!client.waitForFinished(120000) || client.exitCode() != 0) {
        state.SkipWithError("the bare libmpv client did not play the channels");
        return;
    }
    const QList<QByteArray> lines = client.readAllStandardOutput().split('\n');
    double total = 0;
    int i = 0;
    for (auto _ : state) {
        const double ms = i < lines.size() ? lines[i++].toDouble() : -1;
        if (ms <= 0) {
            state.SkipWithError("the bare libmpv client did not play a channel");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    record(state, "BareLibmpv", ext, total);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--bare") {
        QCoreApplication core(argc, argv);
        return bareClient(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::string(argv[6]) == "1");
    }
    // This machine may have no sound device: mpv then tries five audio drivers on every file it
    // opens (some 140 ms here), which would hide the cost of the layers measured. Every client
    // runs without audio output unless asked to keep mpv's own choice.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--with-audio") {
            audioNull = false;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-zap-bench"));

    QTemporaryDir data;
    PanelOptions options;
    options.mediaDir = ORV_DEMO_MEDIA_CACHE;
    PanelServer server(options);
    panel = &server;
    useDemoPanel(server, data.path());
    RunningApp running;
    app = &running;
    if (!running.start(data.path(), QSize(1280, 720)) || !running.signIn()) {
        std::fprintf(stderr, "the application did not reach the home screen\n");
        std::_Exit(1);
    }
    if (!QTest::qWaitFor([&] { return server.mediaReady(); }, 120000)) {
        std::fprintf(stderr, "the demo streams are not ready\n");
        std::_Exit(1);
    }
    if (audioNull) {
        // The application's environment, with players that open no audio output.
        const PlayerEnvironment made = PlayerEnvironment::application();
        PlayerEnvironment::setApplication([made] {
            PlayerEnvironment env = made;
            env.createPlayer = mpvVideoPlayerFactory(MpvOptions("libmpv", "null"));
            return env;
        });
    }

    for (const std::string ext : {"ts", "m3u8"}) {
        const std::string kind = ext == "ts" ? "TS" : "HLS";
        benchmark::RegisterBenchmark(("ZapInPlace/" + kind).c_str(), zapInPlace, ext)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
        benchmark::RegisterBenchmark(("OpenAnew/" + kind).c_str(), openAnew, ext)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
        benchmark::RegisterBenchmark(("BareLibmpv/" + kind).c_str(), bareLibmpv, ext)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("audio output: %s\n", audioNull ? "none (ao=null) for every client" : "mpv's own choice");
    for (const std::string ext : {"ts", "m3u8"}) {
        const double zap = meanMs["ZapInPlace"][ext], anew = meanMs["OpenAnew"][ext],
                     bare = meanMs["BareLibmpv"][ext];
        const char* kind = ext == "ts" ? "MPEG-TS" : "HLS";
        if (zap > 0 && anew > 0)
            std::printf("%s: zap in place / open anew = %.2fx (%.0f ms vs %.0f ms; goal <= 0.5x)\n", kind,
                        zap / anew, zap, anew);
        if (zap > 0 && bare > 0)
            std::printf("%s: zap in place / bare libmpv = %.2fx (%.0f ms vs %.0f ms; goal <= 1.2x)\n", kind,
                        zap / bare, zap, bare);
    }
    std::fflush(stdout);
    std::_Exit(0);
}
