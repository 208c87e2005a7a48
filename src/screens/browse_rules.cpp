/*
 * Small text and choice rules for search rows and episodes, free of Qt and of state, so each
 * result depends on the arguments alone.
 */
#include "screens/browse_rules.h"

namespace search_rows {

bool showsRating(const std::optional<std::string>& rating) {
    // The comparison is on text, so "0.0" and "0" give different answers.
    return rating && !rating->empty() && *rating != "0";
}

} // namespace search_rows

namespace series_detail {

std::string episodeTitle(const std::string& title, long long episodeNum) {
    return title.empty() ? "Episode " + std::to_string(episodeNum) : title;
}

std::string playerTitle(const std::string& seriesName, long long season, long long episodeNum) {
    return seriesName + " S" + std::to_string(season) + "E" + std::to_string(episodeNum);
}

bool usesDirectSource(const std::optional<std::string>& directSource) {
    return directSource && !directSource->empty();
}

} // namespace series_detail
