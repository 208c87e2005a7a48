#pragma once

// Where the remote configuration document lives: a base address, a project identifier and an API key;
// and how large a panel answer and the full guide may be.
// Their values come with the build (CMake cache variables) and can be replaced at start by the
// environment (ORV_CONFIG_BASE_URL, ORV_CONFIG_PROJECT, ORV_CONFIG_API_KEY) and, above that, by the
// command line (--config-base-url, --config-project, --config-api-key).
//
// The API key is a secret of the operator: it goes into the document request and nowhere else
// (never into a log, an error text or anything shown).

#include <QStringList>
#include <string>

struct ConfigSettings {
    std::string baseUrl;
    std::string project;
    std::string apiKey;
    // The largest panel answer read, in MB (ORV_PANEL_ANSWER_LIMIT_MB, --panel-answer-limit-mb).
    long long panelAnswerLimitMb = 512;
    // The largest full guide read, in MB after inflating (ORV_GUIDE_LIMIT_MB, --guide-limit-mb).
    long long guideLimitMb = 2048;

    // The values the build was made with.
    static ConfigSettings fromBuild();
    // The build's values, replaced by those of the environment that are set.
    static ConfigSettings fromEnvironment();
    // fromEnvironment(), replaced by the options found in `arguments` (QCoreApplication::arguments()).
    // Both "--option value" and "--option=value" are understood; other arguments are ignored.
    static ConfigSettings fromArguments(const QStringList& arguments);

    // The full address of the configuration document. The base address is the service's scheme and
    // host, optionally with a path; "/v1" is added unless the base already ends in it. Throws OrvException
    // with a clear text when no project is set or when the address would not be HTTPS to a non-loopback host.
    std::string documentUrl() const;
};

// The settings used by the application's configuration service. Until set, fromEnvironment().
const ConfigSettings& currentConfigSettings();
void setCurrentConfigSettings(ConfigSettings settings);

// True for "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(const std::string& host);
