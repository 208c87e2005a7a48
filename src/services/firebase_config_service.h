#pragma once

// Reads the remote configuration document from the document service's REST API. Every field there
// is a typed value ({"stringValue": "..."}, {"mapValue": {"fields": {...}}}, ...); a field that is
// missing, null, or of another kind than expected takes its default.

#include "models/app_config.h"
#include "services/config_settings.h"

#include <chrono>
#include <string_view>

#include <QCoro/QCoroTask>

class FirebaseConfigService {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{10'000};

    explicit FirebaseConfigService(ConfigSettings settings = currentConfigSettings(),
                                   std::chrono::milliseconds timeLimit = defaultTimeLimit);

    // The configuration in the document; the default configuration when the document does not exist.
    // Throws OrvException for a bad setting, an unexpected status ("Failed to fetch config (500)") or
    // a malformed document, NetworkException/TimeoutException when the transport fails.
    QCoro::Task<AppRemoteConfig> fetchConfig() const;

    // The document body (UTF-8 JSON) to a configuration; throws OrvException on a malformed document.
    static AppRemoteConfig parseDocument(std::string_view utf8);

    const ConfigSettings& settings() const { return _settings; }

private:
    ConfigSettings _settings;
    std::chrono::milliseconds _timeLimit;
};
