/*
 * Checks how base address, project and key become the address of the configuration document, which
 * settings are refused, and which source wins when a setting is given more than once. A refusal
 * shows as an exception from documentUrl(), which failureText turns into text for the tests to
 * search. No server is needed, since the address is built and checked without a request. The last
 * test changes the environment of the whole process and therefore removes its variables again at
 * the end.
 */
#include "core/errors.h"
#include "services/config_settings.h"

#include <gtest/gtest.h>

namespace {

// An empty text means that documentUrl() did not throw; the searches for a message then find
// nothing and the test fails.
std::string failureText(const ConfigSettings& settings) {
    try {
        settings.documentUrl();
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return {};
}

} // namespace

TEST(ConfigSettings, DocumentAddress) {
    // The trailing slash of the base is not doubled. Project and key are percent-encoded: the
    // blank becomes %20, and the "/" and "&" of the key become %2F and %26, so they cannot end the
    // parameter early. Without a key, as in the next check, the "?key=" part is left out.
    const ConfigSettings settings{"https://docs.example.com/v1/", "my project", "k/y&1"};
    EXPECT_EQ(settings.documentUrl(), "https://docs.example.com/v1/projects/my%20project/databases/(default)/"
                                      "documents/player_orv_config/android?key=k%2Fy%261");
    EXPECT_EQ(
        (ConfigSettings{"http://127.0.0.1:8080/v1", "demo", ""}.documentUrl()),
        "http://127.0.0.1:8080/v1/projects/demo/databases/(default)/documents/player_orv_config/android");
    // The service's scheme and host alone name the same document as the address with "/v1".
    for (const char* base : {"https://firestore.googleapis.com", "https://firestore.googleapis.com/",
                             "https://firestore.googleapis.com/v1", "https://firestore.googleapis.com/v1/"})
        EXPECT_EQ(
            (ConfigSettings{base, "p", ""}.documentUrl()),
            "https://firestore.googleapis.com/v1/projects/p/databases/(default)/documents/player_orv_config/"
            "android")
            << base;
}

TEST(ConfigSettings, PlainHttpOnlyForLoopbackHosts) {
    // Loopback is the whole 127.x.x.x range, localhost and [::1]; scheme and host are read without
    // regard to case.
    for (const char* base :
         {"https://firestore.googleapis.com/v1", "http://127.0.0.1:9/v1", "http://127.8.9.10/v1",
          "http://localhost:80/v1", "http://LOCALHOST/v1", "http://[::1]:8080/v1", "HTTPS://example.com/v1"})
        EXPECT_NO_THROW((ConfigSettings{base, "p", "secret-key"}.documentUrl())) << base;

    for (const char* base :
         {"http://example.com/v1", "http://128.0.0.1/v1", "http://localhost.example.com/v1",
          "http://127.0.0.1.example.com/v1", "http://[::2]/v1", "ftp://127.0.0.1/v1", "http://10.0.0.1/v1"}) {
        const std::string text = failureText({base, "p", "secret-key"});
        EXPECT_NE(text.find("must use HTTPS"), std::string::npos) << base << ": " << text;
        EXPECT_EQ(text.find("secret-key"), std::string::npos) << text;
    }
    for (const char* base : {"", "not an address", "https://example.com/v1?x=1", "https:///v1"})
        EXPECT_NE(failureText({base, "p", "k"}).find("not a valid web address"), std::string::npos) << base;
}

TEST(ConfigSettings, MissingProjectIsNamedBeforeAnythingElse) {
    // The address would be refused as well, being plain HTTP to a remote host, so the text shows
    // which check comes first.
    const std::string text = failureText({"http://example.com/v1", "", "secret-key"});
    EXPECT_EQ(text,
              "Exception: No configuration project is set (build with ORV_CONFIG_PROJECT, or start with "
              "--config-project or the ORV_CONFIG_PROJECT environment variable)");
}

TEST(ConfigSettings, CommandLineOverridesEnvironmentOverridesBuild) {
    qputenv("ORV_CONFIG_PROJECT", "from-env");
    qputenv("ORV_CONFIG_API_KEY", "env-key");
    // With the variable gone, the base address has to come from the build.
    qunsetenv("ORV_CONFIG_BASE_URL");
    const auto fromEnv = ConfigSettings::fromEnvironment();
    EXPECT_EQ(fromEnv.baseUrl, ConfigSettings::fromBuild().baseUrl);
    EXPECT_EQ(fromEnv.project, "from-env");
    EXPECT_EQ(fromEnv.apiKey, "env-key");

    // Covers both forms, "--name value" and "--name=value". The unknown option is passed over, and
    // the key, not given here, still comes from the environment.
    const auto fromArgs = ConfigSettings::fromArguments(
        {"orv", "--config-base-url", "http://127.0.0.1:1/v1", "--config-project=cli", "--other", "x"});
    EXPECT_EQ(fromArgs.baseUrl, "http://127.0.0.1:1/v1");
    EXPECT_EQ(fromArgs.project, "cli");
    EXPECT_EQ(fromArgs.apiKey, "env-key");
    // An option at the very end without its value changes nothing.
    EXPECT_EQ(ConfigSettings::fromArguments({"orv", "--config-project"}).project, "from-env");
    qunsetenv("ORV_CONFIG_PROJECT");
    qunsetenv("ORV_CONFIG_API_KEY");
}
