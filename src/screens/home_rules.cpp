/*
 * Keeps one fixed table of tabs, filters it by a portal's feature flags, and decides whether an
 * update is announced.
 */
#include "screens/home_rules.h"

namespace home_tabs {

const std::vector<HomeTab>& all() {
    static const std::vector<HomeTab> tabs = {
        {"live", "LiveCategoriesScreen.qml", "live_tv", "Live TV"},
        {"vod", "VodCategoriesScreen.qml", "movie", "VOD"},
        {"series", "SeriesCategoriesScreen.qml", "video_library", "Series"},
        {"search", "SearchScreen.qml", "search", "Search"},
        {"settings", "SettingsScreen.qml", "settings", "Settings"},
    };
    return tabs;
}

std::vector<HomeTab> forFeatures(const PortalFeatures& features) {
    // The flags pair with the table by position, so a tab added, removed or moved in all() needs
    // the same change here; the two trailing trues belong to search and settings.
    const bool offered[] = {features.liveTV(), features.vodMovies(), features.series(), true, true};
    std::vector<HomeTab> tabs;
    for (std::size_t i = 0; i < all().size(); ++i)
        if (offered[i])
            tabs.push_back(all()[i]);
    return tabs;
}

std::vector<HomeTab> forActivePortals(const std::vector<PortalConfig>& activePortals) {
    return forFeatures(activePortals.empty() ? PortalFeatures::defaults() : activePortals.front().features());
}

} // namespace home_tabs

bool UpdateOffer::check(bool configLoading, bool hasUpdate) {
    if (_checked || configLoading)
        return false;
    // Set even when hasUpdate is false, so an update reported by a later call is not offered.
    _checked = true;
    return hasUpdate;
}
