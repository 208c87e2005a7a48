// Changing live channels, under a display, against the demo panel on loopback, on its MPEG-TS and
// its HLS channels, all rows in the same run. The page's window is 1280x720.
//
//   ZapInPlace          the real player page, Page Up / Page Down (press and release): the same
//                       engine loads the next channel. From the key press to the first window swap
//                       that ends after mpv reported the new stream's playback restart (its first
//                       frame drawn through the render API by the video item's own thread). Includes
//                       the page's own work on the key, stopping the previous stream (mpv closes it
//                       before it opens the next) and showing the frame in the page (Qt Quick's
//                       scene, its UI and render threads).
//   OpenAnew            the same channels opened by pushing a new player page, the previous page
//                       popped before the clock starts (so stopping the previous stream is not
//                       included): from the push to the same first swap. Includes creating the
//                       page, the engine and its render context.
//   BareRenderApi       the goal's baseline: a minimal libmpv client in a process of its own, mpv's
//                       default options (vo=libmpv, which the render API needs), drawing through the
//                       render API into a plain OpenGL window of the page's size on its one thread
//                       (each update drawn and swapped at once), `loadfile <address> replace` on a
//                       running handle: from the command to the first swap that ends after the
//                       playback restart. Includes stopping the previous stream; with the default
//                       video-timing-offset its render call waits up to 50 ms for the frame's time.
//   BareLibmpvPageSize  the same client with mpv's own video output and window (the default
//                       vo=gpu) at the page's size: from the command to the playback restart, i.e.
//                       the first frame handed to its output; drawing and swapping it are NOT
//                       included (mpv reports nothing when that is done).
//   BareLibmpv          as BareLibmpvPageSize with the window at mpv's default size (the video's,
//                       320x180 for the demo streams), which is cheaper to draw on this machine's
//                       software OpenGL.
//
// Each bare client's playback restart is seen by a client handle of the bench's own, on a thread
// of its own, as the page's is, so no event loop delays the moment. The bench waits by running the
// event loop (QTest::qWaitFor would sleep 10 ms at a time on the UI thread, and the page's work
// would wait for it). Ratios are printed with the absolute figures; nothing is asserted.
//
// Run under a display: player_zap_bench [--with-audio] [benchmark options]. ZAP_ITERATIONS sets
// the changes per row (8); ZAP_TRACE=1 prints mpv's events of each change with their times,
// ZAP_TRACE=2 adds mpv's verbose log (demuxer probe and open, decoder start, output reconfig).

#include "app_driver.h"
#include "player/mpv_video_player.h"
#include "qml_modules.h"
#include "screens/player_controller.h"
#include "ui_thread_watch.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QOpenGLContext>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace app_driver;

namespace {

RunningApp* app = nullptr;
PanelServer* panel = nullptr;
// Mean and median milliseconds by benchmark and stream kind ("ts", "m3u8"). The median is printed
// beside the mean: on a shared machine a few contended changes move the mean a long way.
struct Figures {
    double mean = 0, median = 0;
};
std::map<std::string, std::map<std::string, Figures>> figures;
constexpr int ringSize = 4;
// One clock for the whole run: the engines' events and the window's swaps are timed on it.
QElapsedTimer runClock;

int traceLevel() {
    const char* value = getenv("ZAP_TRACE");
    return value ? std::atoi(value) : 0;
}

// The events of one engine as mpv reports them to a client handle of the bench's own (the page's
// player keeps its own handle and sees the same events), timed on runClock; with ZAP_TRACE=2 also
// mpv's verbose log.
class EngineEvents {
public:
    EngineEvents(mpv_handle* core, bool log) : _client(mpv_create_client(core, "bench")) {
        if (!_client)
            return;
        if (log)
            mpv_request_log_messages(_client, "v");
        _thread = std::thread([this] { run(); });
    }
    ~EngineEvents() {
        _stop = true;
        {
            std::lock_guard guard(_lock);
            if (_client)
                mpv_wakeup(_client);
        }
        if (_thread.joinable())
            _thread.join();
    }
    // Starts a change: what follows is timed from `startNs`.
    void begin(qint64 startNs) {
        std::lock_guard guard(_lock);
        _startNs = startNs;
        _lines.clear();
        restartNs = 0;
        _loaded = false;
    }
    // runClock's time of the playback restart of the file opened since begin(), 0 until then.
    std::atomic<qint64> restartNs{0};
    std::vector<std::string> lines() {
        std::lock_guard guard(_lock);
        return _lines;
    }

private:
    void run() {
        while (!_stop) {
            mpv_event* event = mpv_wait_event(_client, 1.0);
            const qint64 now = runClock.nsecsElapsed();
            std::lock_guard guard(_lock);
            if (event->event_id == MPV_EVENT_NONE)
                continue;
            if (event->event_id == MPV_EVENT_SHUTDOWN) {
                // The page's player ends the engine, which waits for every client to go.
                mpv_destroy(_client);
                _client = nullptr;
                return;
            }
            const double ms = (now - _startNs) / 1e6;
            char text[400];
            if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
                const auto* m = static_cast<mpv_event_log_message*>(event->data);
                std::snprintf(text, sizeof text, "%8.1f   [%s] %s", ms, m->prefix, m->text);
                std::string line(text);
                if (!line.empty() && line.back() == '\n')
                    line.pop_back();
                _lines.push_back(line);
                continue;
            }
            std::snprintf(text, sizeof text, "%8.1f %s", ms, mpv_event_name(event->event_id));
            _lines.push_back(text);
            if (event->event_id == MPV_EVENT_FILE_LOADED)
                _loaded = true;
            if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && _loaded && restartNs == 0)
                restartNs = now;
        }
        std::lock_guard guard(_lock);
        if (_client)
            mpv_destroy(_client);
        _client = nullptr;
    }

    std::mutex _lock;
    mpv_handle* _client;
    std::thread _thread;
    std::atomic<bool> _stop{false};
    qint64 _startNs = 0;
    bool _loaded = false;
    std::vector<std::string> _lines;
};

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

// From `startNs` (on runClock) to the first window swap after the page's engine reports the new
// stream playing (mpv's playback restart, seen by `events` as it happens); -1 when that does not
// happen within 20 s. `events` is attached to the page's engine when it has none yet; one given
// has begun before the change was asked for (the engine may have played the new stream by the
// time the page hands control back).
double presentedMs(qint64 startNs, const std::function<PlayerController*()>& page,
                   std::unique_ptr<EngineEvents>& events) {
    std::atomic<EngineEvents*> watching{events.get()};
    std::atomic<qint64> presentedNs{0};
    std::atomic<int> swapCount{0};
    auto swaps = QObject::connect(
        app->window, &QQuickWindow::frameSwapped, app->window,
        [&] {
            ++swapCount;
            EngineEvents* e = watching;
            if (e && e->restartNs != 0 && presentedNs == 0)
                presentedNs = runClock.nsecsElapsed();
        },
        Qt::DirectConnection);
    UiThreadWatch loop;
    const bool ok = loop.waitUntil(
        [&] {
            PlayerController* playback = page();
            const auto engine = engineOf(playback);
            if (!events && engine && engine->handle()) {
                events = std::make_unique<EngineEvents>(engine->handle().get(), traceLevel() >= 2);
                events->begin(startNs);
                watching = events.get();
            }
            return presentedNs != 0 || (playback && playback->hasError());
        },
        20000);
    QObject::disconnect(swaps);
    const double restart = events && events->restartNs ? (events->restartNs - startNs) / 1e6 : -1;
    const double presented = presentedNs ? (presentedNs - startNs) / 1e6 : -1;
    if (presentedNs == 0) {
        PlayerController* playback = page();
        std::fprintf(stderr, "-- not shown after %.0f ms: restart %.1f, %s\n",
                     (runClock.nsecsElapsed() - startNs) / 1e6, restart,
                     playback && playback->hasError() ? qPrintable(playback->error()) : "no error");
    }
    if (traceLevel() >= 1) {
        std::fprintf(stderr, "-- restart %.1f, presented %.1f, %d window frames\n", restart, presented,
                     swapCount.load());
        if (events)
            for (const auto& line : events->lines())
                std::fprintf(stderr, "%s\n", line.c_str());
    }
    return ok && presentedNs != 0 ? presented : -1;
}

// Runs the event loop until the window has drawn nothing for half a second (true), or `timeoutMs`.
bool waitForIdleWindow(int timeoutMs) {
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    auto swaps = QObject::connect(app->window, &QQuickWindow::frameSwapped, app->window,
                                  [&] { sinceFrame.restart(); });
    const bool idle = QTest::qWaitFor([&] { return sinceFrame.elapsed() >= 500; }, timeoutMs);
    QObject::disconnect(swaps);
    return idle;
}

void record(benchmark::State& state, const std::string& name, const std::string& ext,
            std::vector<double> times) {
    if (times.empty())
        return;
    double total = 0;
    for (const double ms : times)
        total += ms;
    std::sort(times.begin(), times.end());
    const size_t half = times.size() / 2;
    const Figures made{total / double(times.size()),
                       times.size() % 2 ? times[half] : (times[half - 1] + times[half]) / 2};
    figures[name][ext] = made;
    state.counters["mean_ms"] = made.mean;
    state.counters["median_ms"] = made.median;
}

void zapInPlace(benchmark::State& state, const std::string& ext) {
    leavePlayer();
    pushPlayer(ext, 0);
    if (!QTest::qWaitFor([] { return topPlayer() && (topPlayer()->isPlaying() || topPlayer()->hasError()); },
                         30000) ||
        topPlayer()->hasError()) {
        std::fprintf(stderr, "-- the first channel did not play: %s\n",
                     !topPlayer()               ? "no player page"
                     : topPlayer()->hasError()  ? qPrintable(topPlayer()->error())
                     : topPlayer()->isLoading() ? "still loading after 30 s"
                                                : "neither playing nor loading");
        state.SkipWithError("the first channel did not play");
        return;
    }
    QTest::qWait(500);
    // The engine stays for every change.
    auto events = std::make_unique<EngineEvents>(engineOf(topPlayer())->handle().get(), traceLevel() >= 2);
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        // Up and down in turn, so the same two channels are the targets throughout.
        const auto key = step++ % 2 == 0 ? Qt::Key_PageUp : Qt::Key_PageDown;
        const qint64 start = runClock.nsecsElapsed();
        events->begin(start);
        QTest::keyPress(app->window, key);
        QTest::keyRelease(app->window, key);
        if (traceLevel() >= 1)
            std::fprintf(stderr, "-- the page handled the key in %.1f ms\n",
                         (runClock.nsecsElapsed() - start) / 1e6);
        const double ms = presentedMs(start, topPlayer, events);
        if (ms < 0) {
            state.SkipWithError("the next channel did not show");
            return;
        }
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        QTest::qWait(300);
    }
    record(state, "ZapInPlace", ext, times);
    leavePlayer();
}

void openAnew(benchmark::State& state, const std::string& ext) {
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        leavePlayer();
        QTest::qWait(300);
        std::unique_ptr<EngineEvents> events;
        const qint64 start = runClock.nsecsElapsed();
        pushPlayer(ext, 1 - step++ % 2);
        const double ms = presentedMs(start, topPlayer, events);
        if (ms < 0) {
            state.SkipWithError("the channel did not show");
            return;
        }
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    record(state, "OpenAnew", ext, times);
    leavePlayer();
}

// The bare clients: minimal libmpv clients in a process of their own (a video window must not
// share the Qt process's X connection), with mpv's default options except the user agent the
// panel expects (and no audio output when the run asks for none). Each loads `first`, then
// alternates between `a` and `b` with `loadfile <address> replace` and prints the milliseconds of
// each change, from sending the command:
//   "vo"      its own video output and window at mpv's default size (the video's size), until
//             mpv's playback restart (the new stream's first frame handed to that output; its
//             drawing and swap follow and are not included);
//   "vo-page" the same with the window at the page's size (geometry option);
//   "render"  the render API (vo=libmpv, which it needs) drawing into a plain OpenGL window of the
//             page's size on the client's one thread: each update is drawn and swapped at once;
//             until the first swap of a frame drawn after the playback restart. This is the same
//             work as the page's, without Qt Quick, its scene and its threads.
enum class BareKind { vo, voPage, render };

struct BareRun {
    mpv_handle* mpv = nullptr;
    bool trace = false;
    QElapsedTimer clock;
    bool loaded = false;
    bool restarted = false;
    bool failed = false;

    // Handles the waiting events; true when one came.
    bool drain(double timeout) {
        bool any = false;
        for (;;) {
            mpv_event* event = mpv_wait_event(mpv, timeout);
            if (event->event_id == MPV_EVENT_NONE)
                return any;
            any = true;
            timeout = 0;
            if (trace && event->event_id == MPV_EVENT_LOG_MESSAGE) {
                const auto* m = static_cast<mpv_event_log_message*>(event->data);
                std::fprintf(stderr, "%8.1f   [%s] %s", clock.nsecsElapsed() / 1e6, m->prefix, m->text);
            } else if (trace) {
                std::fprintf(stderr, "%8.1f %s\n", clock.nsecsElapsed() / 1e6,
                             mpv_event_name(event->event_id));
            }
            if (event->event_id == MPV_EVENT_FILE_LOADED)
                loaded = true;
            else if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && loaded)
                restarted = true;
            else if (event->event_id == MPV_EVENT_END_FILE &&
                     static_cast<mpv_event_end_file*>(event->data)->reason == MPV_END_FILE_REASON_ERROR)
                failed = true;
        }
    }
    void load(const std::string& url) {
        if (trace)
            std::fprintf(stderr, "-- bare change\n");
        loaded = restarted = failed = false;
        clock.start();
        const char* args[] = {"loadfile", url.c_str(), "replace", nullptr};
        mpv_command(mpv, args);
    }
};

// Draws every update of the render API into a window of its own, on this thread.
class BareWindow {
public:
    BareWindow(mpv_handle* mpv, QSize size) : _mpv(mpv) {
        _window.setSurfaceType(QSurface::OpenGLSurface);
        _window.resize(size);
        _window.show();
        _gl.create();
        QTest::qWaitFor([this] { return _window.isExposed(); }, 10000);
        _gl.makeCurrent(&_window);
        mpv_opengl_init_params init{[](void*, const char* name) -> void* {
                                        return reinterpret_cast<void*>(
                                            QOpenGLContext::currentContext()->getProcAddress(name));
                                    },
                                    nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&_context, mpv, params) < 0)
            _context = nullptr;
        else
            mpv_render_context_set_update_callback(
                _context, [](void* self) { static_cast<BareWindow*>(self)->wake(); }, this);
        mpv_set_wakeup_callback(
            mpv, [](void* self) { static_cast<BareWindow*>(self)->wake(); }, this);
    }
    ~BareWindow() {
        mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
        if (_context)
            mpv_render_context_free(_context);
    }
    bool ok() const { return _context != nullptr; }
    void wake() {
        std::lock_guard guard(_lock);
        _woken = true;
        _wakeup.notify_one();
    }
    // Waits for mpv (events or a frame) up to `ms`; draws and swaps a new frame. True when a
    // frame was swapped.
    bool step(int ms) {
        {
            std::unique_lock guard(_lock);
            _wakeup.wait_for(guard, std::chrono::milliseconds(ms), [this] { return _woken; });
            _woken = false;
        }
        QCoreApplication::processEvents();
        if (!(mpv_render_context_update(_context) & MPV_RENDER_UPDATE_FRAME))
            return false;
        const qreal ratio = _window.devicePixelRatio();
        mpv_opengl_fbo target{int(_gl.defaultFramebufferObject()), int(_window.width() * ratio),
                              int(_window.height() * ratio), 0};
        int flipY = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(_context, params);
        _gl.swapBuffers(&_window);
        return true;
    }

private:
    mpv_handle* _mpv;
    QWindow _window;
    QOpenGLContext _gl;
    mpv_render_context* _context = nullptr;
    std::mutex _lock;
    std::condition_variable _wakeup;
    bool _woken = true;
};

int bareClient(BareKind kind, QSize size, const std::string& first, const std::string& a,
               const std::string& b, int iterations, bool audioNull) {
    std::setlocale(LC_NUMERIC, "C");
    BareRun run;
    run.mpv = mpv_create();
    if (!run.mpv)
        return 1;
    mpv_set_option_string(run.mpv, "user-agent", "OrvPlayer/1.0");
    if (audioNull)
        mpv_set_option_string(run.mpv, "ao", "null");
    if (kind == BareKind::voPage)
        mpv_set_option_string(run.mpv, "geometry",
                              (std::to_string(size.width()) + "x" + std::to_string(size.height())).c_str());
    if (kind == BareKind::render)
        mpv_set_option_string(run.mpv, "vo", "libmpv");
    if (mpv_initialize(run.mpv) < 0)
        return 1;
    run.trace = traceLevel() >= 1;
    if (traceLevel() >= 2)
        mpv_request_log_messages(run.mpv, "v");
    std::unique_ptr<BareWindow> window;
    if (kind == BareKind::render) {
        window = std::make_unique<BareWindow>(run.mpv, size);
        if (!window->ok())
            return 1;
    }
    // The render client's thread draws; the playback restart is seen as it happens by a client
    // handle of its own, as for the page.
    runClock.start();
    std::unique_ptr<EngineEvents> events;
    if (window)
        events = std::make_unique<EngineEvents>(run.mpv, false);
    // Milliseconds from the load to the end of the change, -1 on failure or after 20 s.
    const auto change = [&](const std::string& url) -> double {
        const qint64 start = runClock.nsecsElapsed();
        if (events)
            events->begin(start);
        run.load(url);
        while (run.clock.elapsed() < 20000 && !run.failed) {
            if (!window) {
                run.drain(1.0);
                if (run.restarted)
                    return run.clock.nsecsElapsed() / 1e6;
                continue;
            }
            // The first swap that ends after the restart, as the page's figure counts it.
            if (window->step(100) && events->restartNs != 0)
                return (runClock.nsecsElapsed() - start) / 1e6;
            run.drain(0);
        }
        return -1;
    };
    // Keeps the picture going between changes (the render client draws only when it is asked).
    const auto idle = [&](int ms) {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < ms) {
            if (window)
                window->step(10);
            else
                QThread::msleep(10);
            run.drain(0);
        }
    };
    if (change(first) < 0)
        return 1;
    idle(300);
    for (int i = 0; i < iterations; ++i) {
        std::printf("%.3f\n", change(i % 2 == 0 ? a : b));
        std::fflush(stdout);
        idle(300);
    }
    events.reset();
    window.reset();
    mpv_terminate_destroy(run.mpv);
    return 0;
}

bool audioNull = true;

const char* bareName(BareKind kind) {
    return kind == BareKind::vo       ? "BareLibmpv"
           : kind == BareKind::voPage ? "BareLibmpvPageSize"
                                      : "BareRenderApi";
}

void bareLibmpv(benchmark::State& state, const std::string& ext, BareKind kind) {
    QProcess client;
    if (traceLevel() >= 1)
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QSize size = app->window->size();
    client.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--bare"), QString::number(int(kind)), QString::number(size.width()),
                  QString::number(size.height()), QString::fromStdString(channelUrl(0, ext)),
                  QString::fromStdString(channelUrl(1, ext)), QString::fromStdString(channelUrl(0, ext)),
                  QString::number(state.max_iterations),
                  audioNull ? QStringLiteral("1") : QStringLiteral("0")});
    if (!client.waitForFinished(120000) || client.exitCode() != 0) {
        state.SkipWithError("the bare libmpv client did not play the channels");
        return;
    }
    const QList<QByteArray> lines = client.readAllStandardOutput().split('\n');
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const double ms = i < lines.size() ? lines[i++].toDouble() : -1;
        if (ms <= 0) {
            state.SkipWithError("the bare libmpv client did not play a channel");
            return;
        }
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    record(state, bareName(kind), ext, times);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 10 && std::string(argv[1]) == "--bare") {
        const auto kind = BareKind(std::atoi(argv[2]));
        const QSize size(std::atoi(argv[3]), std::atoi(argv[4]));
        std::unique_ptr<QCoreApplication> application;
        if (kind == BareKind::render)
            application = std::make_unique<QGuiApplication>(argc, argv);
        else
            application = std::make_unique<QCoreApplication>(argc, argv);
        return bareClient(kind, size, argv[5], argv[6], argv[7], std::atoi(argv[8]),
                          std::string(argv[9]) == "1");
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
    runClock.start();
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-zap-bench"));

    QTemporaryDir data;
    PanelOptions options;
    options.mediaDir = orv::demo::demoMediaCache();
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
    // The home screen loads its categories after the sign-in, with a turning progress mark that
    // keeps the window drawing; changes measured meanwhile would share the machine with it.
    if (!waitForIdleWindow(30000))
        std::fprintf(stderr, "the home screen kept drawing; measuring anyway\n");
    if (audioNull) {
        // The application's environment, with players that open no audio output.
        const PlayerEnvironment made = PlayerEnvironment::application();
        PlayerEnvironment::setApplication([made] {
            PlayerEnvironment env = made;
            env.createPlayer = mpvVideoPlayerFactory(MpvOptions("libmpv", "null"));
            return env;
        });
    }

    // ZAP_ITERATIONS: changes per row (8 unless set), for a closer mean on a busy machine.
    const int iterations = getenv("ZAP_ITERATIONS") ? std::max(1, std::atoi(getenv("ZAP_ITERATIONS"))) : 8;
    for (const std::string ext : {"ts", "m3u8"}) {
        const std::string kind = ext == "ts" ? "TS" : "HLS";
        benchmark::RegisterBenchmark(("ZapInPlace/" + kind).c_str(), zapInPlace, ext)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(("OpenAnew/" + kind).c_str(), openAnew, ext)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        for (const BareKind bare : {BareKind::vo, BareKind::voPage, BareKind::render})
            benchmark::RegisterBenchmark((std::string(bareName(bare)) + "/" + kind).c_str(), bareLibmpv, ext,
                                         bare)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("audio output: %s\n", audioNull ? "none (ao=null) for every client" : "mpv's own choice");
    for (const std::string ext : {"ts", "m3u8"}) {
        const Figures zap = figures["ZapInPlace"][ext];
        const char* kind = ext == "ts" ? "MPEG-TS" : "HLS";
        const auto compare = [&](const std::string& name, const char* goal) {
            const Figures other = figures[name][ext];
            if (zap.mean > 0 && other.mean > 0)
                std::printf(
                    "%s: zap in place / %s = %.2fx mean (%.0f ms vs %.0f ms), %.2fx median (%.0f ms vs "
                    "%.0f ms)%s\n",
                    kind, name.c_str(), zap.mean / other.mean, zap.mean, other.mean,
                    zap.median / other.median, zap.median, other.median, goal);
        };
        compare("OpenAnew", "; goal <= 0.5x");
        for (const BareKind bare : {BareKind::render, BareKind::voPage, BareKind::vo})
            compare(bareName(bare), bare == BareKind::render ? "; goal <= 1.2x" : "");
    }
    std::fflush(stdout);
    std::_Exit(0);
}
