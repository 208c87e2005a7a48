// Opening a live category in the real channel list, under a display, against the demo panel on
// loopback: one category of 20,000 channels and, as the baseline in the same run, one of 300.
//
// Each iteration empties the live holder (so the channels are asked of the panel again), taps
// the category's tile and stops the clock at the first frame drawn after the list has its rows.
// Manual time = tap to that frame. Counters: the longest UI-thread stall between the tap and
// that frame (a 1 ms timer on the UI thread), the worst over the iterations, and for the large
// category the ratio of its time to the baseline's.

#include "app_driver.h"
#include "providers/epg_provider.h"
#include "providers/live_provider.h"
#include "providers/registry.h"
#include "qml_modules.h"
#include "ui_thread_watch.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace app_driver;

namespace {

RunningApp* app = nullptr;
std::map<int, double> meanMsByCategory;

bool waitFor(const std::function<bool()>& condition, int ms = 60000) {
    return QTest::qWaitFor(condition, ms);
}

// Back to the categories with nothing of the live and guide holders kept.
bool resetToCategories() {
    while (app->topPageType().startsWith(QLatin1String("LiveChannelsScreen"))) {
        QTest::keyClick(app->window, Qt::Key_Escape);
        if (!waitFor([] {
                return !app->topPageType().startsWith(QLatin1String("LiveChannelsScreen")) &&
                       !app->stackBusy();
            }))
            return false;
    }
    Providers::instance().live()->clear();
    Providers::instance().epg()->clear();
    QQuickItem* tab = findItem(app->root(), QStringLiteral("page_live"));
    QMetaObject::invokeMethod(tab->property("item").value<QObject*>(), "_load");
    return waitFor([] { return app->find(QStringLiteral("categoryTile1")) != nullptr; });
}

void openCategory(benchmark::State& state) {
    const int category = int(state.range(0));
    const QString tile = QStringLiteral("categoryTile%1").arg(category);
    UiThreadWatch watch;
    double worstStall = 0, worstBusy = 0, totalMs = 0;
    int rows = 0;
    for (auto _ : state) {
        if (!resetToCategories()) {
            state.SkipWithError("the categories did not come back");
            return;
        }
        QQuickItem* target = app->find(tile);
        bool swapped = false;
        auto frames = QObject::connect(
            app->window, &QQuickWindow::frameSwapped, app->window, [&swapped] { swapped = true; },
            Qt::QueuedConnection);
        watch.start();
        click(app->window, target);
        // The list is on screen once it has rows and a frame has been drawn after that.
        if (!watch.waitUntil([] {
                // Only the page on top is searched: the check runs at every tick.
                QQuickItem* page = app->topPage();
                if (!page || !QByteArray(page->metaObject()->className()).startsWith("LiveChannelsScreen"))
                    return false;
                QQuickItem* list = findItem(page, QStringLiteral("channelList"));
                return list && list->isVisible() && list->property("count").toInt() > 0 &&
                       findItem(list, QStringLiteral("channelRow0"));
            })) {
            state.SkipWithError("the channel list did not show");
            return;
        }
        swapped = false;
        watch.waitUntil([&swapped] { return swapped; }, 5000);
        watch.stop();
        QObject::disconnect(frames);
        const double ms = watch.elapsedMs();
        state.SetIterationTime(ms / 1000.0);
        totalMs += ms;
        worstStall = std::max(worstStall, watch.longestStallMs());
        worstBusy = std::max(worstBusy, watch.longestBusyMs());
        rows = findItem(app->topPage(), QStringLiteral("channelList"))->property("count").toInt();
        std::fprintf(stderr,
                     "category %d: shown after %.1f ms, longest stall %.1f ms, longest busy %.1f ms\n",
                     category, ms, watch.longestStallMs(), watch.longestBusyMs());
    }
    const double mean = totalMs / double(state.iterations());
    meanMsByCategory[category] = mean;
    state.counters["channels"] = rows;
    state.counters["shown_ms"] = mean;
    state.counters["worst_stall_ms"] = worstStall;
    state.counters["worst_busy_ms"] = worstBusy;
    if (category == 0 && meanMsByCategory.count(1))
        state.counters["x_baseline"] = mean / meanMsByCategory[1];
}

// The noise floor: the longest gap of the same watch over an idle second of the same window
// (on a loaded machine the scheduler alone makes gaps of some milliseconds).
void idleWindow(benchmark::State& state) {
    UiThreadWatch watch;
    double worst = 0, worstBusy = 0;
    for (auto _ : state) {
        watch.start();
        watch.waitUntil([&watch] { return watch.elapsedMs() >= 1000; });
        watch.stop();
        state.SetIterationTime(watch.elapsedMs() / 1000.0);
        worst = std::max(worst, watch.longestStallMs());
        worstBusy = std::max(worstBusy, watch.longestBusyMs());
    }
    state.counters["worst_stall_ms"] = worst;
    state.counters["worst_busy_ms"] = worstBusy;
}

} // namespace

BENCHMARK(idleWindow)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline (300 channels, tile 1) runs first so that the large category can quote the ratio.
BENCHMARK(openCategory)->Arg(1)->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-bench"));
    benchmark::Initialize(&argc, argv);

    QTemporaryDir data;
    PanelOptions options;
    options.channels = 20300;
    options.leadingLiveCategorySizes = {20000, 300};
    PanelServer panel(options);
    useDemoPanel(panel, data.path());
    RunningApp running;
    app = &running;
    if (!running.start(data.path()) || !running.signIn()) {
        std::fprintf(stderr, "the application did not reach the home screen\n");
        std::_Exit(1);
    }
    // The pages' components are compiled on their first use: open each category once, unmeasured.
    for (int category : {1, 0}) {
        resetToCategories();
        click(app->window, app->find(QStringLiteral("categoryTile%1").arg(category)));
        waitFor([] {
            return app->topPageType().startsWith(QLatin1String("LiveChannelsScreen")) && !app->stackBusy();
        });
        QTest::qWait(500);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
