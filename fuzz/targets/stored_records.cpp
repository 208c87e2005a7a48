// The application's own stored records, read back from the store's text: saved servers, watch
// history, favourites and the configuration cache. The first byte picks the record. A record
// that reads back must write out and read back to the same record.
#include "fuzz_support.h"

#include "models/app_config.h"
#include "models/favorite.h"
#include "models/server.h"
#include "models/watch_history.h"

#include <nlohmann/json.hpp>

namespace {
template <typename T> void roundTrip(const std::string& text) {
    std::optional<T> record;
    try {
        record = T::decode(text);
    } catch (const OrvException&) {
        return;
    }
    std::string written;
    try {
        written = record->toJson().dump();
    } catch (const nlohmann::json::exception&) {
        FUZZ_CHECK(!"a record read from the store could not be written back");
    }
    FUZZ_CHECK(T::decode(written) == *record);
}

void configCache(const std::string& text) {
    // The configuration holder treats any failure here as "no cached copy".
    try {
        const auto json = nlohmann::json::parse(text);
        if (!json.is_object())
            return;
        const AppRemoteConfig config = AppRemoteConfig::fromJson(json);
        FUZZ_CHECK(AppRemoteConfig::fromJson(nlohmann::json::parse(config.toJson().dump())) == config);
    } catch (const std::exception&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string text(fuzz::view(data + 1, size - 1));
    switch (data[0] % 4) {
    case 0:
        roundTrip<XtreamServer>(text);
        break;
    case 1:
        roundTrip<WatchHistoryItem>(text);
        break;
    case 2:
        roundTrip<FavoriteItem>(text);
        break;
    default:
        configCache(text);
        break;
    }
    return 0;
}
