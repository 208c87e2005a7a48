#pragma once

// Measures how long the UI thread goes without turning its event loop: a 1 ms precise timer on
// that thread notes the longest gap between two of its ticks. waitUntil runs the event loop until
// a condition holds, checking it at every tick (QTest::qWaitFor would sleep 10 ms between checks,
// which would show as stalls of its own).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>

class UiThreadWatch : public QObject {
public:
    UiThreadWatch() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start() {
        _clock.start();
        _last = 0;
        _longest = 0;
        _longestBusy = 0;
        _lastCpu = threadCpuNs();
        _timer.start();
    }
    void stop() {
        tick();
        _timer.stop();
    }
    // Runs the event loop until `condition` holds (true) or `timeoutMs` pass (false).
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 120000) {
        if (condition())
            return true;
        QEventLoop loop;
        bool met = false;
        _check = [&] {
            if (!met && condition()) {
                met = true;
                loop.quit();
            }
        };
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        const bool running = _timer.isActive();
        if (!running)
            _timer.start();
        loop.exec();
        if (!running)
            _timer.stop();
        _check = nullptr;
        return met;
    }
    // Milliseconds since start().
    double elapsedMs() const { return double(_clock.nsecsElapsed()) / 1e6; }
    double longestStallMs() const { return double(_longest) / 1e6; }
    // The most CPU time the UI thread itself spent within one gap: work done on it, as opposed
    // to waiting (for the render thread to take a frame, or for a core on a loaded machine).
    double longestBusyMs() const { return double(_longestBusy) / 1e6; }

private:
    static qint64 threadCpuNs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    void tick() {
        const qint64 now = _clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        _longest = std::max(_longest, now - _last);
        _longestBusy = std::max(_longestBusy, cpu - _lastCpu);
        _last = now;
        _lastCpu = cpu;
        if (_check)
            _check();
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _longest = 0;
    qint64 _longestBusy = 0;
    qint64 _lastCpu = 0;
    std::function<void()> _check;
};
