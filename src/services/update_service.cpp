/*
 * Decides whether to offer a desktop update by turning two dotted version texts into number lists
 * and comparing them from the left, then packs the verdict together with the configuration's flags
 * and texts.
 */
#include "services/update_service.h"

#include "core/panel_json.h"

#include <string_view>
#include <vector>

namespace {

// Comparing numbers rather than text ranks "1.10" ({1, 10, 0}) above "1.9" ({1, 9, 0}).
std::vector<long long> versionNumbers(std::string_view text) {
    std::vector<long long> numbers;
    for (;;) {
        const auto dot = text.find('.');
        numbers.push_back(panel_json::parseInteger(text.substr(0, dot)).value_or(0));
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    // The comparison indexes three entries without a bounds check, so short versions need this
    // padding.
    while (numbers.size() < 3)
        numbers.push_back(0);
    return numbers;
}

} // namespace

bool UpdateService::_isNewerVersion(const std::string& latest) {
    if (latest.empty())
        return false;
    const auto candidate = versionNumbers(latest);
    const auto running = versionNumbers(currentVersion);
    // The first difference decides: 2.0.0 beats 1.9.9.
    for (size_t i = 0; i < 3; ++i)
        if (candidate[i] != running[i])
            return candidate[i] > running[i];
    return false;
}

UpdateInfo UpdateService::checkForUpdate(const AppRemoteConfig& config) const {
    const auto& windows = config.appVersions().windows();
    return UpdateInfo{
        .hasUpdate = _isNewerVersion(windows.latestVersion()),
        .forceUpdate = windows.forceUpdate(),
        .latestVersion = windows.latestVersion(),
        .updateMessage = windows.updateMessage(),
        .downloadUrl = config.windowsDownloadUrl(),
    };
}
