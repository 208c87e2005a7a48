#pragma once

#include "core/timer_source.h"
#include "player/playback_store.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Where a film starts again, and which of its positions are kept: a stored position above 5 s is
// resumed, live streams never are; the position is kept every 10 s while the film plays and once
// more when the page closes, playing or paused. Opening a film starts its history entry again at
// position 0, after the stored position has been read.
class ResumePoint {
public:
    ResumePoint(std::shared_ptr<PlaybackStore> store, std::shared_ptr<TimerSource> timers);
    ~ResumePoint();

    // Where a stored position resumes: none at or below the threshold (or nothing stored).
    static std::optional<std::chrono::milliseconds> resumeFrom(std::optional<long long> storedMs);

    // At a film's opening: reads the stored position, then writes the history entry. Runs to its
    // end even when the page goes meanwhile.
    void lookUp(const std::string& title, const std::string& url, bool isLive);
    // Where a start seeks to (none: from the beginning). The first start waits for the opening's
    // lookup and fails with it; a later one (a retry) reads the store afresh.
    QCoro::Task<std::optional<std::chrono::milliseconds>> startAt(const std::string& url, bool firstStart);

    // Keeps the position every 10 s for as long as `playingPosition` gives one (a film playing).
    void keepWhilePlaying(std::string url, std::function<std::optional<long long>()> playingPosition);
    // Keeps this position now (the page closes).
    void keep(const std::string& url, long long positionMs);
    void stop();

    struct Lookup; // the opening's read, which the first start awaits

private:
    std::shared_ptr<PlaybackStore> _store;
    std::shared_ptr<TimerSource> _timers;
    std::shared_ptr<Lookup> _lookup;
    std::unique_ptr<Timer> _timer;
};
