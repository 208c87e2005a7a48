// From the home screen's first frame until search is ready, for a panel of 20,000 channels,
// 100,000 movies and 15,000 series on loopback, in the real application under a display.
//
// Each iteration signs in (the home screen is built afresh, and with it the search tab, which
// loads the three complete catalogues once), starts the clock at the first frame drawn with the
// home screen and stops it when the search tab holds the catalogues; then it disconnects.
// Manual time = that span. Counters: the longest UI-thread stall in that span (a 1 ms timer on
// the UI thread), the worst over the iterations, and the baseline of the same run: how long the
// UI thread would be blocked if the three answers were decoded on it instead of on a worker.

#include "app_driver.h"
#include "providers/registry.h"
#include "qml_modules.h"
#include "services/http.h"
#include "services/xtream_api.h"
#include "services/xtream_decode.h"
#include "ui_thread_watch.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

RunningApp* app = nullptr;
PanelServer* panel = nullptr;

QObject* searchState() {
    QQuickItem* tab = findItem(app->root(), QStringLiteral("page_search"));
    auto* page = tab ? tab->property("item").value<QObject*>() : nullptr;
    return page ? page->property("searchState").value<QObject*>() : nullptr;
}

void homeToSearchReady(benchmark::State& state) {
    UiThreadWatch watch;
    double worstStall = 0, worstBusy = 0, totalMs = 0;
    for (auto _ : state) {
        if (!app->signIn()) {
            state.SkipWithError("no home screen");
            return;
        }
        // The clock starts at the first frame drawn with the home screen.
        bool swapped = false;
        auto frames = QObject::connect(
            app->window, &QQuickWindow::frameSwapped, app->window, [&swapped] { swapped = true; },
            Qt::QueuedConnection);
        watch.waitUntil([&swapped] { return swapped; }, 5000);
        QObject::disconnect(frames);
        watch.start();
        QObject* search = nullptr;
        const bool ready = watch.waitUntil([&search] {
            if (!search)
                search = searchState();
            return search && search->property("loaded").toBool();
        });
        watch.stop();
        if (!ready) {
            state.SkipWithError("search did not become ready");
            return;
        }
        state.SetIterationTime(watch.elapsedMs() / 1000.0);
        totalMs += watch.elapsedMs();
        worstStall = std::max(worstStall, watch.longestStallMs());
        worstBusy = std::max(worstBusy, watch.longestBusyMs());
        std::fprintf(stderr, "ready after %.1f ms, longest stall %.1f ms, longest busy %.1f ms\n",
                     watch.elapsedMs(), watch.longestStallMs(), watch.longestBusyMs());
        // Let the categories of the other tabs settle, then leave for the next sign-in.
        QTest::qWait(500);
        Providers::instance().disconnect();
        QTest::qWaitFor([] { return app->rootScreenType().startsWith(QLatin1String("LoginScreen")); }, 20000);
    }
    state.counters["ready_ms"] = totalMs / double(state.iterations());
    state.counters["worst_stall_ms"] = worstStall;
    state.counters["worst_busy_ms"] = worstBusy;
}

// The baseline: the three complete answers decoded into records on the UI thread, which is how
// long each would block it without the worker.
void decodeOnUiThread(benchmark::State& state) {
    QNetworkAccessManager manager;
    const std::string base = panel->baseUrl() + "/player_api.php?username=demo&password=demo&action=";
    auto fetch = [&](const char* action) {
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QString::fromStdString(base + action))));
        QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000);
        HttpResponse r;
        r.body = reply->readAll();
        r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        reply->deleteLater();
        return r;
    };
    const HttpResponse live = fetch("get_live_streams"), vod = fetch("get_vod_streams"),
                       series = fetch("get_series");
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        double each[3];
        clock.start();
        benchmark::DoNotOptimize(
            xtream_decode::list<LiveChannel>(xtream_decode::parseBody(live.body, live.contentType)));
        each[0] = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        benchmark::DoNotOptimize(
            xtream_decode::list<VodItem>(xtream_decode::parseBody(vod.body, vod.contentType)));
        each[1] = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        benchmark::DoNotOptimize(
            xtream_decode::list<Series>(xtream_decode::parseBody(series.body, series.contentType)));
        each[2] = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime((each[0] + each[1] + each[2]) / 1000.0);
        longest = std::max({longest, each[0], each[1], each[2]});
    }
    state.counters["longest_block_ms"] = longest;
}

} // namespace

BENCHMARK(homeToSearchReady)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOnUiThread)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-bench"));
    benchmark::Initialize(&argc, argv);

    QTemporaryDir data;
    PanelOptions options;
    options.channels = 20000;
    options.movies = 100000;
    options.series = 15000;
    PanelServer server(options);
    panel = &server;
    useDemoPanel(server, data.path());
    RunningApp running;
    app = &running;
    if (!running.start(data.path())) {
        std::fprintf(stderr, "the application did not start\n");
        std::_Exit(1);
    }
    // A first sign-in warms the panel's shared answers and the disk caches; not measured.
    if (!running.signIn()) {
        std::fprintf(stderr, "the application did not reach the home screen\n");
        std::_Exit(1);
    }
    QTest::qWaitFor(
        [] {
            QObject* s = searchState();
            return s && s->property("loaded").toBool();
        },
        120000);
    Providers::instance().disconnect();
    QTest::qWaitFor([] { return app->rootScreenType().startsWith(QLatin1String("LoginScreen")); }, 20000);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::_Exit(0);
}
