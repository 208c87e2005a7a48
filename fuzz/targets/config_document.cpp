// The remote configuration document, and the cached copy written from what it gave.
#include "fuzz_support.h"

#include "services/firebase_config_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<AppRemoteConfig> config;
    try {
        config = FirebaseConfigService::parseDocument(fuzz::view(data, size));
    } catch (const OrvException&) {
        return 0;
    }
    (void)config->activePortals();
    (void)config->liveStreamExtension();
    (void)config->theme().primary();
    (void)config->theme().accent();
    (void)config->theme().background();
    // The cache keeps it as JSON text; what comes back from there must be the same configuration.
    const std::string cached = config->toJson().dump();
    FUZZ_CHECK(AppRemoteConfig::fromJson(nlohmann::json::parse(cached)) == *config);
    return 0;
}
