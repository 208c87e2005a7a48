/*
 * Each timer puts itself on the clock's list when created and takes itself off when destroyed, so
 * the clock must outlive its timers. Starting one sets its due time from the clock's current time.
 * Advancing searches the list afresh after each callback, so a timer started, stopped or destroyed
 * inside one counts within the same advance.
 */
#pragma once

// Timers on a hand-moved clock: advance(ms) fires every timer that falls due, in time order, so that
// delays (a debounce, a banner's seconds) are tested without sleeping.
#include "core/timer_source.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class FakeClock : public TimerSource {
public:
    class FakeTimer : public Timer {
    public:
        explicit FakeTimer(FakeClock* clock) : _clock(clock) { clock->_timers.push_back(this); }
        ~FakeTimer() override { std::erase(_clock->_timers, this); }
        void start(std::chrono::milliseconds interval, bool repeat, std::function<void()> onFire) override {
            _interval = interval.count();
            _repeat = repeat;
            _onFire = std::move(onFire);
            _due = _clock->now + _interval;
            _active = true;
            // A restart takes a new number, so among timers due together the one started last
            // fires last.
            _order = _clock->_nextOrder++;
        }
        void stop() override { _active = false; }
        bool isActive() const override { return _active; }
        long long interval() const { return _interval; }

    private:
        friend class FakeClock;
        FakeClock* _clock;
        long long _interval = 0, _due = 0, _order = 0;
        bool _repeat = false, _active = false;
        std::function<void()> _onFire;
    };

    std::unique_ptr<Timer> createTimer() override { return std::make_unique<FakeTimer>(this); }

    // Moves time forward, firing every due timer in time order.
    void advance(long long ms) {
        const long long target = now + ms;
        for (;;) {
            FakeTimer* next = nullptr;
            for (auto* t : _timers)
                if (t->_active && t->_due <= target &&
                    (!next || t->_due < next->_due || (t->_due == next->_due && t->_order < next->_order)))
                    next = t;
            if (!next)
                break;
            // The callback sees its own due time, so a timer it starts counts from there, not from
            // the target.
            now = next->_due;
            // Rescheduling comes before the callback, so a stop or restart inside it holds. From
            // 0, advance(100) fires a 30 ms repeat at 30, 60 and 90, leaving 120 due.
            if (next->_repeat)
                next->_due += next->_interval;
            else
                next->_active = false;
            // Copied because the callback may restart or destroy its own timer, replacing or
            // freeing the function while it runs.
            auto fire = next->_onFire;
            ++fired;
            fire();
        }
        now = target;
    }
    int activeTimers(long long interval) const {
        return int(std::count_if(_timers.begin(), _timers.end(),
                                 [&](auto* t) { return t->_active && t->_interval == interval; }));
    }

    long long now = 0;
    int fired = 0; // timers fired so far

private:
    std::vector<FakeTimer*> _timers;
    long long _nextOrder = 0;
};
