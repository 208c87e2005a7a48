// The guide grid's rules: cell geometry, focus movement, and what Select does.

#include "screens/guide_grid.h"

#include <gtest/gtest.h>

namespace {

using namespace guide_grid;

constexpr std::int64_t H = 3600, M = 60;
const std::int64_t day = 1797292800; // a midnight UTC

TEST(GuideGrid, CellsAreSizedByDurationAndClippedToTheAxis) {
    const std::int64_t origin = day + 18 * H;
    const struct {
        Cell cell;
        double x, width;
    } cases[] = {
        {{origin, origin + 30 * M}, 0, 200},           // one slot
        {{origin + 45 * M, origin + 2 * H}, 300, 500}, // 75 minutes, starting mid-slot
        {{origin - H, origin + 15 * M}, 0, 100},       // began before the axis: only the visible part
        {{origin - 2 * H, origin - H}, 0, 0},          // wholly before the axis
    };
    for (const auto& c : cases) {
        const Span s = span(c.cell, origin, 200);
        EXPECT_DOUBLE_EQ(s.x, c.x);
        EXPECT_DOUBLE_EQ(s.width, c.width);
    }
    EXPECT_EQ(slotStart(day + 18 * H + 29 * M + 59), day + 18 * H);
    EXPECT_EQ(slotStart(day + 18 * H + 30 * M), day + 18 * H + 30 * M);
}

TEST(GuideGrid, FocusLandsOnTheProgrammeAtTheKeptTime) {
    const std::vector<Cell> row = {{day, day + H}, {day + H, day + 3 * H}, {day + 4 * H, day + 5 * H}};
    EXPECT_EQ(cellAt(row, day + 30 * M), 0u);    // on at that moment
    EXPECT_EQ(cellAt(row, day + H), 1u);         // a boundary belongs to the programme that starts
    EXPECT_EQ(cellAt(row, day + 3 * H + M), 2u); // a gap: the next one
    EXPECT_EQ(cellAt(row, day - H), 0u);         // before the first
    EXPECT_EQ(cellAt(row, day + 9 * H), 2u);     // after the last: the last
    EXPECT_FALSE(cellAt({}, day));
    EXPECT_EQ(step(row, 1, -1), 0u);
    EXPECT_EQ(step(row, 1, +1), 2u);
    EXPECT_FALSE(step(row, 0, -1));
    EXPECT_FALSE(step(row, 2, +1));
    // Moving down from a long programme that began before the axis keeps the axis start.
    EXPECT_EQ(focusTime(row[1], day + 2 * H), day + 2 * H);
    EXPECT_EQ(focusTime(row[2], day + 2 * H), day + 4 * H);
}

TEST(GuideGrid, SelectPlaysReplaysOrShowsDetails) {
    const Cell past{day, day + H}, now{day + H, day + 2 * H}, future{day + 2 * H, day + 3 * H};
    const std::int64_t at = day + H + 10 * M;
    EXPECT_EQ(selectAction(now, false, at), SelectAction::Play);
    EXPECT_EQ(selectAction(now, true, at), SelectAction::Play);
    EXPECT_EQ(selectAction(past, true, at), SelectAction::Replay);
    EXPECT_EQ(selectAction(past, false, at), SelectAction::Details);
    EXPECT_EQ(selectAction(future, true, at), SelectAction::Details);
    // At the exact end the programme is over; at the exact start it is on.
    EXPECT_EQ(selectAction(past, true, day + H), SelectAction::Replay);
    EXPECT_EQ(selectAction(now, true, day + H), SelectAction::Play);
}

} // namespace
