#pragma once

// Display rules of the widgets (category tiles, programme rows, poster badges), kept out of QML so
// they can be tested. Widgets sit below the screens: nothing here knows a screen.

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One tile gradient: opaque ARGB colours from the top-left corner to the bottom-right one.
struct GradientPair {
    std::uint32_t start;
    std::uint32_t end;
};

namespace category_grid {

// The Material icon name for a category, chosen from keywords in its name (first keyword found wins).
std::string_view _iconFor(std::string_view categoryName);

// The six tile gradients shared by every grid.
const std::array<GradientPair, 6>& _cardGradients();

// The gradient of the tile at a position in the grid; the colours repeat every six tiles.
const GradientPair& gradientAt(long long position);

} // namespace category_grid

namespace epg_sheet {

// Time of day as HH:mm in the time zone the date-time is held in; seconds are ignored.
QString _formatTime(const QDateTime& time);

// "23:30 - 00:15"
QString timeRange(const QDateTime& start, const QDateTime& end);

// A programme row replays only a programme wholly in the past, on a channel with an archive,
// and only when the caller handed a replay action.
bool canReplay(bool isPast, bool hasArchive, bool hasCatchup);

} // namespace epg_sheet

namespace poster_card {

// The badge shows a real rating only: absent, empty, "0" and "0.0" mean the panel has none.
bool showsRating(const std::optional<std::string>& rating);

} // namespace poster_card

// "#AARRGGBB", the form QML reads as a colour.
QString argbName(std::uint32_t argb);
