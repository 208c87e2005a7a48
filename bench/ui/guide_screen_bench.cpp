// The full guide in the real application under a display, against the demo panel's XMLTV
// (ORV_BENCH_GUIDE_CHANNELS channels × ORV_BENCH_GUIDE_DAYS days; 900 × 14 by default, about
// 120 MB and 300,000 programmes).
//  ingestWhileBrowsing  sign in, which starts the guide's download and storing in the background;
//                     the clock runs from the home screen until the guide is stored. Counters: the longest
//                     UI-thread stall and the most UI-thread CPU within one stall over that span (goal: none
//                     of our work above 50 ms), and the stored programmes.
//  firstPicture       from the Guide button's click to the first frame drawn with the focused
//                     programme, the page's slide-in included (goal ≤ 300 ms); counter
//                     `vs_goal` = first picture / 300 ms.
//  scrollGrid         Down and Page Down through the channels, Right through the hours, each
//                     key waiting for its frame; counters: the longest UI-thread stall and busy
//                     time in the span, and the mean time from key to frame.
// Under a loaded machine, a stall can be waiting for a core; `busy` is the UI thread's own work.

#include "app_driver.h"
#include "providers/guide_provider.h"
#include "providers/registry.h"
#include "qml_modules.h"
#include "ui_thread_watch.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

RunningApp* app = nullptr;

int envNumber(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toInt();
}

// Waits for the next frame the window draws.
bool nextFrame(UiThreadWatch& watch) {
    bool swapped = false;
    auto frames = QObject::connect(
        app->window, &QQuickWindow::frameSwapped, app->window, [&swapped] { swapped = true; },
        Qt::QueuedConnection);
    app->window->requestUpdate();
    const bool drawn = watch.waitUntil([&swapped] { return swapped; }, 5000);
    QObject::disconnect(frames);
    return drawn;
}

void ingestWhileBrowsing(benchmark::State& state) {
    GuideProvider* guide = Providers::instance().guide();
    UiThreadWatch watch;
    for (auto _ : state) {
        if (!app->signIn()) {
            state.SkipWithError("no home screen");
            return;
        }
        // The download starts with the login and runs on by itself; the watch starts once the
        // home screen is up, so that building it does not count as a stall of the ingest.
        watch.start();
        const bool stored =
            watch.waitUntil([guide] { return !guide->syncing() && guide->storedAt() > 0; }, 600000);
        watch.stop();
        if (!stored || !guide->lastError().isEmpty()) {
            state.SkipWithError("the guide was not stored");
            return;
        }
        state.SetIterationTime(watch.elapsedMs() / 1000.0);
    }
    state.counters["stall_ms"] = watch.longestStallMs();
    state.counters["busy_ms"] = watch.longestBusyMs();
    state.counters["programmes"] = double(guide->programmeCount());
}

void firstPicture(benchmark::State& state) {
    UiThreadWatch watch;
    double total = 0;
    for (auto _ : state) {
        watch.start();
        if (!clickNamed(app->window, QStringLiteral("guideButton"))) {
            state.SkipWithError("no guide button");
            return;
        }
        const bool shown =
            watch.waitUntil([] { return app->find(QStringLiteral("guideFocusedCell")) != nullptr; });
        const bool drawn = shown && nextFrame(watch);
        watch.stop();
        if (!drawn) {
            state.SkipWithError("the guide screen showed no programme");
            return;
        }
        state.SetIterationTime(watch.elapsedMs() / 1000.0);
        total += watch.elapsedMs();
        QTest::keyClick(app->window, Qt::Key_Escape);
        if (!QTest::qWaitFor(
                [] {
                    return !app->topPageType().startsWith(QLatin1String("GuideScreen")) && !app->stackBusy();
                },
                10000)) {
            state.SkipWithError("the guide screen did not close");
            return;
        }
    }
    state.counters["first_picture_ms"] = total / double(state.iterations());
    state.counters["vs_goal"] = total / double(state.iterations()) / 300.0;
}

void scrollGrid(benchmark::State& state) {
    UiThreadWatch watch;
    if (!clickNamed(app->window, QStringLiteral("guideButton")) ||
        !QTest::qWaitFor([] { return app->find(QStringLiteral("guideFocusedCell")) != nullptr; }, 30000)) {
        state.SkipWithError("the guide screen showed no programme");
        return;
    }
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Right};
    int presses = 0;
    double total = 0;
    for (auto _ : state) {
        watch.start();
        for (int round = 0; round < 10; ++round)
            for (const Qt::Key key : keys) {
                QTest::keyClick(app->window, key);
                nextFrame(watch);
                ++presses;
            }
        watch.stop();
        state.SetIterationTime(watch.elapsedMs() / 1000.0);
        total += watch.elapsedMs();
    }
    state.counters["key_to_frame_ms"] = presses ? total / presses : 0;
    state.counters["stall_ms"] = watch.longestStallMs();
    state.counters["busy_ms"] = watch.longestBusyMs();
    state.counters["keys"] = presses;
}

} // namespace

BENCHMARK(ingestWhileBrowsing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(firstPicture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(scrollGrid)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-bench"));
    benchmark::Initialize(&argc, argv);

    QTemporaryDir data;
    PanelOptions options;
    options.channels = envNumber("ORV_BENCH_GUIDE_CHANNELS", 900);
    options.movies = 100;
    options.series = 20;
    options.guideDays = envNumber("ORV_BENCH_GUIDE_DAYS", 14);
    PanelServer server(options);
    useDemoPanel(server, data.path());
    RunningApp running;
    app = &running;
    if (!running.start(data.path(), QSize(1920, 1080))) {
        std::fprintf(stderr, "the application did not start\n");
        std::_Exit(1);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
