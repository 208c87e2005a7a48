/*
 * Stateless arithmetic on programme times in epoch seconds: placing cells on the axis, rounding to
 * slots, choosing a programme in a row and deciding what Select does. Rows are expected in time
 * order.
 */
#include "screens/guide_grid.h"

#include <algorithm>

namespace guide_grid {

Span span(const Cell& cell, std::int64_t origin, double slotWidth) {
    // At 180 pixels per slot, a cell from 09:45 to 10:30 on an axis from 10:00 gets x 0 and width
    // 180.
    const std::int64_t from = std::max(cell.start, origin);
    const double perSecond = slotWidth / double(kSlotSeconds);
    return {double(from - origin) * perSecond,
            double(std::max<std::int64_t>(0, cell.stop - from)) * perSecond};
}

std::int64_t slotStart(std::int64_t time) {
    // The remainder is negative for times before 1970: -100 becomes 1700, and the slot starts at
    // -1800.
    std::int64_t rest = time % kSlotSeconds;
    if (rest < 0)
        rest += kSlotSeconds;
    return time - rest;
}

std::optional<std::size_t> cellAt(const std::vector<Cell>& row, std::int64_t time) {
    if (row.empty())
        return std::nullopt;
    // The first programme that ends after `time`: on at that moment, or the next one.
    const auto it = std::upper_bound(row.begin(), row.end(), time,
                                     [](std::int64_t t, const Cell& cell) { return t < cell.stop; });
    // Every programme has ended by then, so the last one is taken.
    if (it == row.end())
        return row.size() - 1;
    return std::size_t(it - row.begin());
}

std::optional<std::size_t> step(const std::vector<Cell>& row, std::size_t index, int direction) {
    if (direction < 0)
        return index > 0 && index <= row.size() ? std::optional<std::size_t>(index - 1) : std::nullopt;
    return index + 1 < row.size() ? std::optional<std::size_t>(index + 1) : std::nullopt;
}

std::int64_t focusTime(const Cell& cell, std::int64_t origin) {
    return std::max(cell.start, origin);
}

SelectAction selectAction(const Cell& cell, bool channelArchived, std::int64_t now) {
    if (cell.start <= now && now < cell.stop)
        return SelectAction::Play;
    if (cell.stop <= now && channelArchived)
        return SelectAction::Replay;
    return SelectAction::Details;
}

} // namespace guide_grid
