// When a film starts where it stopped, and which of its positions are kept.
#include "player_fakes.h"
#include "screens/resume_point.h"
#include "support/await.h"

#include <gtest/gtest.h>

using std::chrono::milliseconds;

namespace {
const std::string film = "http://panel/movie/u/p/1.mp4";

// Collects what a start would seek to, whenever its task completes.
struct Target {
    bool done = false;
    std::optional<milliseconds> at;
    std::exception_ptr failure;
};
QCoro::Task<void> collect(QCoro::Task<std::optional<milliseconds>> task, Target& target) {
    try {
        target.at = co_await std::move(task);
    } catch (...) {
        target.failure = std::current_exception();
    }
    target.done = true;
}
} // namespace

TEST(ResumePoint, OnlyAPositionAboveFiveSecondsIsResumed) {
    const std::pair<std::optional<long long>, std::optional<long long>> cases[] = {
        {std::nullopt, std::nullopt}, {0, std::nullopt}, {-20, std::nullopt},
        {5000, std::nullopt},         {5001, 5001},      {7'200'000, 7'200'000},
    };
    for (const auto& [stored, expected] : cases) {
        const auto at = ResumePoint::resumeFrom(stored);
        EXPECT_EQ(at ? std::optional<long long>(at->count()) : std::nullopt, expected) << stored.value_or(-1);
    }
}

// The opening's read comes before the history entry that sets the position back to 0; the first
// start waits for that read, a retry reads again.
TEST(ResumePoint, TheFirstStartWaitsForTheOpeningsReadAndARetryReadsAgain) {
    auto store = std::make_shared<FakeStore>();
    auto clock = std::make_shared<FakeClock>();
    store->positions[film] = 600'000;
    store->holdLookup = true;
    ResumePoint resume(store, clock);
    resume.lookUp("Film", film, false);
    Target first;
    auto firstStart = resume.startAt(film, true);
    collect(std::move(firstStart), first);
    EXPECT_FALSE(first.done);
    EXPECT_TRUE(store->history.empty());
    store->lookupGate.open();
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.at, milliseconds(600'000));
    ASSERT_EQ(store->history.size(), 1u);
    EXPECT_EQ(store->positions[film], 0); // the entry starts again at 0 once the read is done
    EXPECT_EQ(store->lookups, 1);

    store->positions[film] = 42'000; // kept meanwhile
    EXPECT_EQ(await(resume.startAt(film, false)), milliseconds(42'000));
    EXPECT_EQ(store->lookups, 2);

    // A failed read fails the first start; the entry is written all the same.
    auto broken = std::make_shared<FakeStore>();
    broken->lookupFailure = true;
    ResumePoint failing(broken, clock);
    failing.lookUp("Film", film, false);
    Target failed;
    auto failingStart = failing.startAt(film, true);
    collect(std::move(failingStart), failed);
    EXPECT_TRUE(failed.done && failed.failure);
    EXPECT_EQ(broken->history.size(), 1u);
}

TEST(ResumePoint, KeptEveryTenSecondsWhilePlayingAndOnceAtTheEnd) {
    auto store = std::make_shared<FakeStore>();
    auto clock = std::make_shared<FakeClock>();
    ResumePoint resume(store, clock);
    std::optional<long long> playing;
    resume.keepWhilePlaying(film, [&] { return playing; });
    clock->advance(10'000);
    EXPECT_TRUE(store->updates.empty()); // paused: nothing kept
    playing = 12'000;
    clock->advance(9'999);
    EXPECT_TRUE(store->updates.empty());
    clock->advance(1);
    playing = 22'000;
    clock->advance(10'000);
    EXPECT_EQ(store->updates,
              (std::vector<std::pair<std::string, long long>>{{film, 12'000}, {film, 22'000}}));
    // Started again (a retry): still one timer.
    resume.keepWhilePlaying(film, [&] { return playing; });
    EXPECT_EQ(clock->activeTimers(10'000), 1);
    resume.stop();
    resume.keep(film, 23'500);
    clock->advance(60'000);
    EXPECT_EQ(store->updates.back(), (std::pair<std::string, long long>{film, 23'500}));
    EXPECT_EQ(store->updates.size(), 3u);
}
