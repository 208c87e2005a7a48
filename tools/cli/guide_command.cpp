// The full-guide commands: download and store the panel's XMLTV guide, then read it back.
#include "cli.h"

#include "core/panel_json.h"
#include "services/app_paths.h"
#include "services/guide/guide_job.h"
#include "services/guide/guide_store.h"
#include "services/guide/guide_time.h"
#include "services/xtream_api.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kDefaultLimit = 50;

// Opens the guide in the data folder for reading. A null store becomes an exception here, so
// callers can dereference the result unchecked.
std::unique_ptr<GuideStore> storedGuide(CliContext& context) {
    auto store = GuideStore::open(GuideStore::pathIn(context.dataFolder()));
    if (!store)
        throw GuideException("No guide stored yet");
    return store;
}

// Both failures are usage errors that name the argument through `what`: a missing one is thrown by
// argument(), a malformed one below.
std::int64_t timeArgument(const CliContext& context, std::size_t index, const char* what) {
    const std::string& text = context.args.argument(index, what);
    const auto time = guide_time::parseIsoUtc(text);
    if (!time)
        throw UsageError("guide: " + std::string(what) +
                         " must be an ISO-8601 time such as 2026-12-15T18:00:00Z, not \"" + text + "\"");
    return *time;
}

void printProgramme(CliContext& context, const StoredProgramme& p) {
    context.print(Json{{"channel", p.channelId},
                       {"start", guide_time::isoUtc(p.start)},
                       {"stop", guide_time::isoUtc(p.stop)},
                       {"title", p.title},
                       {"description", p.description}});
}

QCoro::Task<void> syncGuide(CliContext& context) {
    // Asking for the folder first also restricts the permissions of whatever is written
    // afterwards, so it precedes the download.
    const std::string folder = context.dataFolder();
    const std::string url = context.api()->server().xmltvUrl();
    const std::string path = GuideStore::pathIn(folder);
    const GuideIngestOptions options;
    // An empty callback and a null flag: this run reports no progress and cannot be cancelled
    // through the flag.
    const GuideProgressCallback noProgress;
    const std::shared_ptr<std::atomic<bool>> noCancel;
    GuideIngestResult result = co_await ingestGuideInBackground(url, path, options, noProgress, noCancel);
    context.print(
        Json{{"channels", result.channels}, {"programmes", result.programmes}, {"skipped", result.skipped}});
}

QCoro::Task<void> guide(CliContext& context) {
    const std::string& action = context.args.argument(0, "action (sync, window or search)");
    if (action == "sync") {
        co_await syncGuide(context);
        co_return;
    }
    if (action == "window") {
        // The arguments are parsed before the store is opened, so a mistyped time is reported as
        // such even when no guide is stored.
        const std::string& channel = context.args.argument(1, "CHANNEL_ID");
        const std::int64_t from = timeArgument(context, 2, "FROM");
        const std::int64_t to = timeArgument(context, 3, "TO");
        const auto store = storedGuide(context);
        // The window is looked up by the store's own key, not the typed id. An unknown channel
        // prints nothing and is not an error.
        if (const auto found = store->channelById(channel))
            for (const auto& p : store->window(found->key, from, to))
                printProgramme(context, p);
        co_return;
    }
    if (action == "search") {
        const std::string& text = context.args.argument(1, "TEXT");
        int limit = kDefaultLimit;
        if (const auto value = context.args.value("limit")) {
            const auto parsed = panel_json::parseInteger(*value);
            if (!parsed || *parsed < 0)
                throw UsageError("guide: --limit must be a non-negative integer");
            // Capped while still a wide integer, so narrowing to int cannot overflow: 5000000000
            // becomes 1000000, while 0 passes through unchanged.
            limit = int(std::min<long long>(*parsed, 1000000));
        }
        const auto store = storedGuide(context);
        for (const auto& p : store->searchTitles(text, limit))
            printProgramme(context, p);
        co_return;
    }
    throw UsageError("guide: unknown action \"" + action + "\" (sync, window or search)");
}

// Initialising this constant adds the command to the table. "limit" is listed among the options
// that take a value, which is where guide() reads it.
const bool registered = registerCommand(
    {"guide",
     "guide sync | guide window CHANNEL_ID FROM TO | guide search TEXT [--limit N] [--data-dir D]",
     {"data-dir", "limit"},
     {},
     &guide});

} // namespace
