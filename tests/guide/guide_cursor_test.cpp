// The guide grid's cursor: where the focus goes and what the axis shows, over rows of programmes
// given as plain lists.

#include "screens/guide_cursor.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr std::int64_t H = 3600, M = 60;

struct Programme {
    std::int64_t start, stop;
};

QVariantMap mapOf(const Programme& p) {
    return {
        {"title", QStringLiteral("P%1").arg(p.start)}, {"start", double(p.start)}, {"stop", double(p.stop)}};
}

// Rows of programmes, each sorted by start, behind the cursor's look-ups (the same rules as the
// grid's rows: the programme on at a moment, else the next, else the last before).
struct Grid {
    std::vector<std::vector<Programme>> rows;
    GuideCursor cursor;

    explicit Grid(std::vector<std::vector<Programme>> r, std::int64_t now) : rows(std::move(r)) {
        cursor.setLookups([this] { return int(rows.size()); },
                          [this](int row, double time) {
                              const auto& list = rows[std::size_t(row)];
                              for (const auto& p : list)
                                  if (double(p.stop) > time)
                                      return mapOf(p);
                              return list.empty() ? QVariantMap() : mapOf(list.back());
                          },
                          [this](int row, double start, int direction) {
                              const auto& list = rows[std::size_t(row)];
                              for (std::size_t i = 0; i < list.size(); ++i)
                                  if (double(list[i].start) == start) {
                                      const auto next = std::int64_t(i) + direction;
                                      if (next >= 0 && next < std::int64_t(list.size()))
                                          return mapOf(list[std::size_t(next)]);
                                  }
                              return QVariantMap();
                          });
        cursor.startAt(now);
    }
};

// A day of hour-long programmes starting at `from`.
std::vector<Programme> hours(std::int64_t from, int count, std::int64_t length = H) {
    std::vector<Programme> out;
    for (int i = 0; i < count; ++i)
        out.push_back({from + i * length, from + (i + 1) * length});
    return out;
}

const std::int64_t kMidnight = QDateTime(QDate(2026, 12, 15), QTime(0, 0)).toSecsSinceEpoch();

TEST(GuideCursor, StepsKeepTheFocusedProgrammeInViewAndTheMomentAcrossRows) {
    const std::int64_t now = kMidnight + 18 * H + 10 * M;
    Grid grid({hours(kMidnight, 24), hours(kMidnight + 30 * M, 23, H), {}}, now);
    GuideCursor& c = grid.cursor;
    c.setViewSpan(double(2 * H)); // four slots on screen
    std::vector<std::pair<int, bool>> focused;
    QObject::connect(&c, &GuideCursor::rowFocused, [&](int row, bool centre) {
        focused.push_back({row, centre});
    });

    // The axis opens half an hour before the slot of now; the first row is on the programme on now.
    EXPECT_EQ(c.viewStart(), double(kMidnight + 17 * H + 30 * M));
    c.focusRowCentred(0);
    EXPECT_EQ(c.row(), 0);
    EXPECT_EQ(c.focusStart(), double(kMidnight + 18 * H));
    EXPECT_EQ(focused.back(), std::make_pair(0, true));

    // Right twice: the second programme after starts past the right edge's last half slot, so
    // the axis moves to its start.
    c.step(1);
    EXPECT_EQ(c.focusStart(), double(kMidnight + 19 * H));
    EXPECT_EQ(c.viewStart(), double(kMidnight + 17 * H + 30 * M));
    c.step(1);
    EXPECT_EQ(c.focusStart(), double(kMidnight + 20 * H));
    EXPECT_EQ(c.viewStart(), double(kMidnight + 20 * H));

    // Down keeps the moment (the programme's start): the row below has the programme on then.
    c.moveRows(1);
    EXPECT_EQ(c.row(), 1);
    EXPECT_EQ(c.focusStart(), double(kMidnight + 19 * H + 30 * M));
    EXPECT_EQ(focused.back(), std::make_pair(1, false));
    // A row without programmes has no focused programme; past the last row stays on it.
    c.pageRows(1);
    EXPECT_EQ(c.row(), 2);
    EXPECT_EQ(c.focusStart(), -1.0);
    // With nothing to step to, the axis moves on by itself, the moment with it.
    const double before = c.viewStart();
    c.step(1);
    EXPECT_EQ(c.viewStart(), before + 1800);
    c.moveRows(-2);
    EXPECT_EQ(c.row(), 0);
    EXPECT_GE(c.focusStop(), c.viewStart());

    // A search hit: the axis goes to its start. A narrower window then brings the focused
    // programme, now past its right edge, back into view.
    c.focusProgrammeAt(0, double(kMidnight + 22 * H));
    EXPECT_EQ(c.viewStart(), double(kMidnight + 22 * H));
    EXPECT_EQ(focused.back(), std::make_pair(0, true));
    c.step(1);
    EXPECT_EQ(c.focusStart(), double(kMidnight + 23 * H));
    EXPECT_EQ(c.viewStart(), double(kMidnight + 22 * H));
    c.setViewSpan(double(H));
    EXPECT_EQ(c.viewStart(), double(kMidnight + 23 * H));
}

TEST(GuideCursor, DayBarJumpsDaysAndNamesItsPositions) {
    const std::int64_t now = kMidnight + 20 * H;
    Grid grid({hours(kMidnight - 24 * H, 24 * 4)}, now);
    GuideCursor& c = grid.cursor;
    c.setViewSpan(double(3 * H));
    c.focusRow(0);
    EXPECT_TRUE(c.dayBarChosen(1, false, false));
    EXPECT_FALSE(c.dayBarChosen(2, false, false));

    EXPECT_EQ(c.pickDayBar(2), GuideCursor::ShowDay); // tomorrow, at the same time of day
    EXPECT_EQ(c.viewStart(), double(kMidnight + 24 * H + 19 * H + 30 * M));
    EXPECT_TRUE(c.dayBarChosen(2, false, false));
    EXPECT_EQ(c.focusStart(), double(kMidnight + 24 * H + 20 * H));
    EXPECT_EQ(c.pickDayBar(0), GuideCursor::ShowDay); // yesterday
    EXPECT_TRUE(c.dayBarChosen(0, false, false));
    EXPECT_EQ(c.focusStart(), double(kMidnight - 24 * H + 20 * H));

    const struct {
        int position;
        GuideCursor::DayBarAction action;
        const char* label;
    } filters[] = {
        {8, GuideCursor::ToggleFavourites, "Favourites"},
        {9, GuideCursor::ChooseCategory, "All channels"},
        {10, GuideCursor::SearchProgrammes, "Search"},
    };
    for (const auto& f : filters) {
        EXPECT_EQ(c.pickDayBar(f.position), f.action);
        EXPECT_EQ(c.dayBarLabel(f.position, {}), QString::fromLatin1(f.label));
    }
    EXPECT_EQ(c.dayBarLabel(9, QStringLiteral("Sports")), QStringLiteral("Sports"));
    EXPECT_TRUE(c.dayBarChosen(8, true, false));
    EXPECT_TRUE(c.dayBarChosen(9, false, true));
    EXPECT_EQ(c.dayBarLabel(1, {}), QStringLiteral("Today"));
    EXPECT_EQ(c.dayBarLabel(3, {}), QDate(2026, 12, 17).toString(QStringLiteral("ddd d MMM")));
}

TEST(GuideCursor, TimesAreWrittenByTheOneClockRule) {
    const double evening = double(QDateTime(QDate(2026, 12, 15), QTime(23, 30, 59)).toSecsSinceEpoch());
    EXPECT_EQ(GuideCursor::clockText(evening), QStringLiteral("23:30"));
    EXPECT_EQ(GuideCursor::timeRange(evening, evening + 45 * 60), QStringLiteral("23:30 - 00:15"));
    EXPECT_EQ(GuideCursor::dayText(evening), QDate(2026, 12, 15).toString(QStringLiteral("ddd d MMM")));
}

} // namespace
