/*
 * Runs one callback after a delay on a Qt timer; a new start replaces both the pending delay and
 * its callback.
 */
#include "screens/single_shot_timer.h"

QtSingleShotTimer::QtSingleShotTimer() {
    _timer.setSingleShot(true);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        // A copy, because the callback may itself call start or stop, which replace `_onTimeout`
        // while it runs.
        auto callback = _onTimeout;
        if (callback)
            callback();
    });
}

void QtSingleShotTimer::start(int milliseconds, std::function<void()> onTimeout) {
    _onTimeout = std::move(onTimeout);
    _timer.start(milliseconds);
}

void QtSingleShotTimer::stop() {
    _timer.stop();
    _onTimeout = nullptr;
}

TimerFactory qtTimers() {
    return [] { return std::make_unique<QtSingleShotTimer>(); };
}
