/*
 * Replaces real timers in tests: the factory hands out timers that register with their owner, and
 * advance moves the clock and runs their callbacks. The owner keeps plain pointers while the
 * caller owns the timers, so the owner must outlive both the factory and its timers. Each timer
 * unregisters itself when destroyed.
 */
#pragma once

// One-shot timers driven by a hand-moved clock: advance(ms) fires what falls due, in order.

#include "screens/single_shot_timer.h"

#include <algorithm>
#include <memory>
#include <vector>

class ManualTimers {
public:
    TimerFactory factory() {
        return [this] {
            auto timer = std::make_unique<Timer>(this);
            _timers.push_back(timer.get());
            return std::unique_ptr<SingleShotTimer>(std::move(timer));
        };
    }

    void advance(int ms) {
        const long long until = _now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : _timers)
                if (t->isActive() && t->deadline <= until && (!next || t->deadline < next->deadline))
                    next = t;
            if (!next)
                break;
            // The clock stands at the deadline during the callback, so a 100 ms timer that
            // restarts itself fires at 100 and 200 within advance(250).
            _now = next->deadline;
            // The timer is disarmed and its callback moved out first, so the callback can restart
            // or destroy its own timer.
            next->deadline = -1;
            auto callback = std::move(next->callback);
            ++fired;
            callback();
        }
        _now = until;
    }

    int fired = 0;

private:
    struct Timer final : SingleShotTimer {
        explicit Timer(ManualTimers* owner) : owner(owner) {}
        ~Timer() override { std::erase(owner->_timers, this); }
        void start(int ms, std::function<void()> onTimeout) override {
            deadline = owner->_now + ms;
            callback = std::move(onTimeout);
        }
        void stop() override { deadline = -1; }
        bool isActive() const override { return deadline >= 0; }
        ManualTimers* owner;
        long long deadline = -1;
        std::function<void()> callback;
    };

    long long _now = 0;
    std::vector<Timer*> _timers;
};
