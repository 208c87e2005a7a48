/*
 * Runs timers on Qt's event loop: the factory hands out objects that each wrap one QTimer and keep
 * the callback from their latest start.
 */
#include "core/timer_source.h"

#include <QTimer>

namespace {

class QtTimer : public Timer {
public:
    QtTimer() {
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            // The callback may stop or restart this timer; call a copy.
            const auto onFire = _onFire;
            if (onFire)
                onFire();
        });
    }
    void start(std::chrono::milliseconds interval, bool repeat, std::function<void()> onFire) override {
        // The callback is stored before the timer is armed, so a timeout runs the one given here;
        // starting again replaces callback, repeat mode and interval together.
        _onFire = std::move(onFire);
        _timer.setSingleShot(!repeat);
        _timer.start(interval);
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _onFire;
};

class QtTimerSource : public TimerSource {
public:
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<QtTimer>(); }
};

} // namespace

std::shared_ptr<TimerSource> qtTimerSource() {
    return std::make_shared<QtTimerSource>();
}
