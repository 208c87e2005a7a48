#pragma once

// A one-shot timer that screen state objects own and tests replace, so that delays such as the
// search debounce are driven by hand instead of by sleeping.

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class SingleShotTimer {
public:
    virtual ~SingleShotTimer() = default;
    // Starts (or restarts) the timer; `onTimeout` runs once on the owner's thread when it fires.
    virtual void start(int milliseconds, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using TimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;

// The real one, on the Qt event loop.
class QtSingleShotTimer final : public SingleShotTimer {
public:
    QtSingleShotTimer();
    void start(int milliseconds, std::function<void()> onTimeout) override;
    void stop() override;
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _onTimeout;
};

TimerFactory qtTimers();
