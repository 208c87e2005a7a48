#pragma once

// Rules of the browsing screens' rows, kept out of QML so they can be tested (the tiles' and
// programme rows' own display rules are in widgets/display_rules.h).

#include <optional>
#include <string>

namespace search_rows {

// Result rows hide only a rating of exactly "0" ("0.0" still shows its star).
bool showsRating(const std::optional<std::string>& rating);

} // namespace search_rows

namespace series_detail {

// The episode's title, or "Episode N" when the panel gave none.
std::string episodeTitle(const std::string& title, long long episodeNum);

// The player title of an episode: Show S2E3.
std::string playerTitle(const std::string& seriesName, long long season, long long episodeNum);

// An episode plays from its direct source when the panel gives one, otherwise from the series address.
bool usesDirectSource(const std::optional<std::string>& directSource);

} // namespace series_detail
