#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Timers that state objects own and tests replace: the player's banner, message and resume rules,
// the search debounce. In tests a hand-moved clock (tests/support/fake_clock.h) drives them, so that
// 8 s, 1.5 s and 300 ms rules are tested without sleeping.

// A timer on the UI thread. Stopping or destroying it guarantees that it does not fire again.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(std::chrono::milliseconds interval, bool repeat, std::function<void()> onFire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Where timers come from: Qt's event loop in the application, a hand-driven clock in tests.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

// Timers of Qt's event loop (QTimer, precise).
std::shared_ptr<TimerSource> qtTimerSource();
