#pragma once

// Compares the running build's version with the latest desktop version the remote configuration
// names.

#include "models/app_config.h"

#include <string>

struct UpdateInfo {
    bool hasUpdate = false;
    bool forceUpdate = false;
    std::string latestVersion;
    std::string updateMessage;
    std::string downloadUrl;
    bool operator==(const UpdateInfo&) const = default;
};

class UpdateService {
public:
    // The running build, the project's version from CMake; while it equals the default latest
    // version ("1.0.0") a configuration without version data never prompts.
    static constexpr const char* currentVersion = ORV_VERSION;

    // Only the desktop ("windows") record is consulted; its flags are copied whether or not an
    // update exists.
    UpdateInfo checkForUpdate(const AppRemoteConfig& config) const;

    // True when `latest` is newer than currentVersion, comparing the first three dotted numbers
    // (a piece that is not a number counts as 0; further numbers are ignored).
    static bool _isNewerVersion(const std::string& latest);
};
