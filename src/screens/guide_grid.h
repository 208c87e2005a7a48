#pragma once

// The rules of the guide grid, apart from any window: where a cell sits and how wide it is, which
// programme the focus lands on when it moves, and what Select does on a programme.

#include <cstdint>
#include <optional>
#include <vector>

namespace guide_grid {

constexpr std::int64_t kSlotSeconds = 30 * 60; // one step of the time axis

struct Cell {
    std::int64_t start = 0, stop = 0; // epoch seconds
};

// Horizontal place and width of a programme in pixels, for an axis that starts at `origin` with
// `slotWidth` pixels per 30 minutes. Cells are clipped to the axis start.
struct Span {
    double x = 0, width = 0;
};
Span span(const Cell& cell, std::int64_t origin, double slotWidth);

// The axis start for a moment: the 30-minute boundary at or before it.
std::int64_t slotStart(std::int64_t time);

// The programme of a channel row (sorted by start) to focus for the moment `time`: the one on at
// that moment, else the first one after it, else the last one before it; nothing for an empty row.
std::optional<std::size_t> cellAt(const std::vector<Cell>& row, std::int64_t time);

// Left/Right: the neighbouring programme in time, or nothing at the row's end.
std::optional<std::size_t> step(const std::vector<Cell>& row, std::size_t index, int direction);

// The moment the focus keeps while it moves up and down: the later of the programme's start and
// the axis start, so a long programme that began off screen does not drag the focus back.
std::int64_t focusTime(const Cell& cell, std::int64_t origin);

enum class SelectAction {
    Play,    // on now: play the channel
    Replay,  // over, on a channel the panel archives: replay it
    Details, // in the future, or over without archive: show its details
};
SelectAction selectAction(const Cell& cell, bool channelArchived, std::int64_t now);

} // namespace guide_grid
