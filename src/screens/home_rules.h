#pragma once

// The home screen's rules: which tabs a portal has, and when the update prompt is offered.

#include "models/app_config.h"

#include <string>
#include <vector>

struct HomeTab {
    std::string key;    // "live", "vod", "series", "search", "settings"
    std::string screen; // the component file of the tab's page
    std::string icon;   // Material icon name
    std::string label;
    bool operator==(const HomeTab&) const = default;
};

namespace home_tabs {

// Every tab in its fixed order, whatever the portal offers.
const std::vector<HomeTab>& all();

// The tabs of a portal with these features: live TV, movies and series each only when offered,
// then search and settings always.
std::vector<HomeTab> forFeatures(const PortalFeatures& features);

// The tabs for the configuration in force: the first active portal's features, or all tabs when
// there is no active portal. The home screen does not know which portal it was opened through.
std::vector<HomeTab> forActivePortals(const std::vector<PortalConfig>& activePortals);

} // namespace home_tabs

// The update prompt is offered at most once per home screen, and only once the configuration has
// finished loading: a check while it loads is not counted, so the end of the load brings it back.
class UpdateOffer {
public:
    // Whether to open the prompt now for a configuration whose check gave `hasUpdate`.
    bool check(bool configLoading, bool hasUpdate);
    bool checked() const { return _checked; }

private:
    bool _checked = false;
};
