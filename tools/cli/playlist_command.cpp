// The playlist commands: read an M3U list (a file or an http(s) address) and print what the
// application keeps of it, and build a channel's archive address for a past programme.
#include "cli.h"

#include "core/panel_json.h"
#include "services/guide/guide_time.h"
#include "services/http.h"
#include "services/playlist/catchup_address.h"
#include "services/playlist/playlist_fetch.h"
#include "services/playlist/playlist_json.h"

#include <ctime>

using Json = nlohmann::ordered_json;

namespace {

// The client is a local of the coroutine, so it lives until the awaited download is finished. The
// source is held by reference, so the caller's text must last as long; both callers pass one owned
// by the context's arguments.
QCoro::Task<Playlist> readSource(const std::string& source) {
    if (!isPlaylistWebAddress(source))
        co_return readPlaylistFile(source);
    HttpClient client;
    QCoro::Task<Playlist> download = downloadPlaylist(client, source);
    Playlist list = co_await download;
    co_return list;
}

// Requires the option: a caller for which it is optional tests for it first, as read does with
// --limit.
long long nonNegative(const CliContext& context, const char* name) {
    const auto value = context.args.value(name);
    if (!value)
        throw UsageError(std::string("playlist: --") + name + " is needed");
    const auto parsed = panel_json::parseInteger(*value);
    if (!parsed || *parsed < 0)
        throw UsageError(std::string("playlist: --") + name + " must be a non-negative integer");
    return *parsed;
}

// Gives seconds since the epoch, the same scale as std::time, which replay uses when --now is
// absent.
std::int64_t timeOption(const CliContext& context, const char* name) {
    const auto value = context.args.value(name);
    if (!value)
        throw UsageError(std::string("playlist: --") + name + " is needed");
    const auto time = guide_time::parseIsoUtc(*value);
    if (!time)
        throw UsageError(std::string("playlist: --") + name +
                         " must be an ISO-8601 time such as 2026-12-15T18:00:00Z, not \"" + *value + "\"");
    return *time;
}

QCoro::Task<void> read(CliContext& context) {
    const std::string& source = context.args.argument(1, "SOURCE");
    // The largest value means no limit. With --limit 0 the summary is still printed, but no entry.
    std::size_t limit = std::size_t(-1);
    if (context.args.value("limit"))
        limit = std::size_t(nonNegative(context, "limit"));
    QCoro::Task<Playlist> reading = readSource(source);
    const Playlist list = co_await reading;
    context.print(playlist_json::summary(list));
    for (std::size_t i = 0; i < list.size() && i < limit; ++i)
        context.print(playlist_json::entry(i, list.entry(i)));
}

QCoro::Task<void> replay(CliContext& context) {
    const std::string& source = context.args.argument(1, "SOURCE");
    // The options are read before the source, so a wrong one is reported without a download.
    const long long index = nonNegative(context, "entry");
    const std::int64_t start = timeOption(context, "start");
    const std::int64_t end = timeOption(context, "end");
    const std::int64_t now =
        context.args.value("now") ? timeOption(context, "now") : std::int64_t(std::time(nullptr));
    QCoro::Task<Playlist> reading = readSource(source);
    const Playlist list = co_await reading;
    // Entries count from 0: with 3 entries, 2 is the last and 3 is refused. The index is not
    // negative, so the cast keeps its value.
    if (std::size_t(index) >= list.size())
        throw PlaylistException("No entry " + std::to_string(index) + " in the playlist (it has " +
                                std::to_string(list.size()) + ")");
    context.print(Json{{"url", catchupAddress(list.entry(std::size_t(index)), start, end, now)}});
}

// Both entries are named playlist and differ in their action, which findCommand compares with
// argument 0. That is why SOURCE is argument 1 in read and replay.
const bool registeredRead =
    registerCommand({"playlist",
                     "playlist read SOURCE [--limit N]   (SOURCE: a file or an http(s) address)",
                     {"limit"},
                     {},
                     &read,
                     "read"});
const bool registeredReplay =
    registerCommand({"playlist",
                     "playlist replay SOURCE --entry I --start ISO --end ISO [--now ISO]",
                     {"entry", "start", "end", "now"},
                     {},
                     &replay,
                     "replay"});
} // namespace
