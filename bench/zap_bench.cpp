// Zapping: from opening a live channel of the demo panel to the first decoded frame, through the
// application's player (libmpv, headless) and through the stock mpv command on the same address.
#include "build_tree.h"
#include "panel_server.h"
#include "player/mpv_video_player.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

PanelServer* panel = nullptr;
std::string channelUrl;
// Each benchmark stores its mean here for main to compare after the run; one that was filtered out
// leaves 0, and then no ratio is printed.
double orvMeanMs = 0, mpvMeanMs = 0;

// Turns the event loop in slices of about 1 ms so that the player's coroutine and events can
// progress, testing `done` between slices. It returns silently at the deadline, so callers must
// test their condition again.
void pumpUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Runs eagerly up to its first suspension, then continues from the event loop. The shared pointer
// is taken by value so the coroutine frame keeps the player alive, and exceptions become a flag
// because the caller drops the task.
QCoro::Task<void> start(std::shared_ptr<MpvVideoPlayer> player, bool* failed) {
    try {
        co_await player->initialize();
        player->play();
    } catch (...) {
        *failed = true;
    }
}

void BM_OrvPlayerZap(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto player = std::make_shared<MpvVideoPlayer>(
            channelUrl, RequestHeaders{{"User-Agent", "OrvPlayer/1.0"}}, MpvOptions("null", "null"));
        bool failed = false;
        start(player, &failed);
        // Watching `failed` as well ends the wait at once on an error instead of after the full 20
        // seconds.
        pumpUntil([&] { return failed || player->value().isPlaying; });
        const double ms = clock.nsecsElapsed() / 1e6;
        if (failed || !player->value().isPlaying)
            state.SkipWithError("the channel did not play");
        // Manual time is in seconds, so 250 ms is reported as 0.25.
        state.SetIterationTime(ms / 1000);
        total += ms;
        // Released after the clock was read, so teardown is not counted.
        player->release();
    }
    orvMeanMs = total / double(state.iterations());
}

// The span covers process launch, one frame and process exit, since the clock starts before the
// launch and is read after the process has finished.
void BM_StockMpvZap(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess mpv;
        // Null outputs and the same user agent mirror the player's setup, `--no-config` keeps out
        // the user's settings, and `--frames=1` makes mpv quit by itself.
        mpv.start(QStringLiteral("mpv"),
                  {QStringLiteral("--no-config"), QStringLiteral("--vo=null"), QStringLiteral("--ao=null"),
                   QStringLiteral("--really-quiet"), QStringLiteral("--user-agent=OrvPlayer/1.0"),
                   QStringLiteral("--frames=1"), QString::fromStdString(channelUrl)});
        if (!mpv.waitForFinished(20000) || mpv.exitCode() != 0)
            state.SkipWithError("mpv did not play the channel");
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    mpvMeanMs = total / double(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must follow the application object, which on Unix adopts the environment's locale; libmpv
    // needs the C numeric format.
    std::setlocale(LC_NUMERIC, "C");
    PanelOptions options;
    options.channels = 20;
    options.movies = 20;
    options.series = 2;
    options.mediaDir = orv::demo::demoMediaCache();
    PanelServer server(options);
    if (!server.mediaReady()) {
        std::fprintf(stderr, "the demo streams could not be made: %s\n", server.mediaFailure().c_str());
        return 1;
    }
    panel = &server;
    // Recognised only as the last argument, and dropped from the count before the benchmark
    // library parses the rest.
    const bool hls = argc > 1 && std::string(argv[argc - 1]) == "--hls";
    if (hls)
        --argc;
    channelUrl = server.baseUrl() + "/live/demo/demo/" +
                 std::to_string(server.catalogue().channels.front().streamId) + (hls ? ".m3u8" : ".ts");

    benchmark::RegisterBenchmark("OrvPlayerZap", BM_OrvPlayerZap)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("StockMpvZap", BM_StockMpvZap)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (orvMeanMs > 0 && mpvMeanMs > 0)
        std::printf("zap ratio (Orv Player / stock mpv, %s): %.2f  (%.1f ms vs %.1f ms)\n",
                    hls ? "HLS" : "MPEG-TS", orvMeanMs / mpvMeanMs, orvMeanMs, mpvMeanMs);
    return 0;
}
