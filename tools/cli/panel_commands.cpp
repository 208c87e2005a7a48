// The panel commands: login, catalogue, series info, guide, subtitles and the address forms.
#include "cli.h"

#include "core/iso_time.h"
#include "core/panel_json.h"
#include "services/xtream_api.h"

using Json = nlohmann::ordered_json;

namespace {

// An absent value prints as null, so the key is still there on the record.
Json optional(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json();
}

Json toJson(const ServerInfo& info) {
    return Json{{"url", info.url()}, {"port", info.port()}, {"serverProtocol", info.serverProtocol()}};
}

Json toJson(const UserInfo& info) {
    return Json{{"username", info.username()},
                {"status", info.status()},
                {"expDate", info.expDate()},
                {"activeCons", info.activeCons()},
                {"maxConnections", info.maxConnections()},
                {"expiryDisplay", info.expiryDisplay()}};
}

Json toJson(const StreamCategory& category) {
    return Json{{"categoryId", category.categoryId()}, {"categoryName", category.categoryName()}};
}

Json toJson(const LiveChannel& channel) {
    return Json{{"streamId", channel.streamId()},
                {"name", channel.name()},
                {"streamIcon", channel.streamIcon()},
                {"num", channel.num()},
                {"tvArchive", channel.tvArchive()}};
}

Json toJson(const VodItem& movie) {
    return Json{{"streamId", movie.streamId()},
                {"name", movie.name()},
                {"streamIcon", movie.streamIcon()},
                {"containerExtension", movie.containerExtension()},
                {"rating", optional(movie.rating())}};
}

Json toJson(const Series& series) {
    return Json{{"seriesId", series.seriesId()},
                {"name", series.name()},
                {"cover", series.cover()},
                {"plot", optional(series.plot())},
                {"rating", optional(series.rating())}};
}

Json toJson(const Episode& episode) {
    return Json{{"id", episode.id()},
                {"episodeNum", episode.episodeNum()},
                {"season", episode.season()},
                {"title", episode.title()},
                {"containerExtension", episode.containerExtension()},
                {"directSource", optional(episode.directSource())}};
}

Json toJson(const Season& season) {
    Json episodes = Json::array();
    for (const auto& episode : season.episodes())
        episodes.push_back(toJson(episode));
    return Json{{"seasonNumber", season.seasonNumber()}, {"episodes", std::move(episodes)}};
}

// The caller passes the time, so that all programmes of one answer are judged against the same
// instant. The start and end are printed in local time.
Json toJson(const EpgProgram& program, const QDateTime& now) {
    return Json{{"title", program.title()},
                {"description", program.description()},
                {"start", isoText(program.start().toLocalTime())},
                {"end", isoText(program.end().toLocalTime())},
                {"isNow", program.isNow(now)},
                {"isPast", program.isPast(now)},
                {"progress", program.progress(now)},
                {"durationMinutes", program.durationMinutes()}};
}

Json toJson(const SubtitleTrack& track) {
    return Json{{"language", track.language()}, {"url", track.url()}};
}

// Prints a line for each record and nothing for an empty list. The overload is picked by the
// record's type; a new one belongs above this template, because ordinary name lookup sees just
// what is declared before it.
template <typename T> void printAll(CliContext& context, const std::vector<T>& records) {
    for (const auto& record : records)
        context.print(toJson(record));
}

enum class Kind { live, vod, series };

Kind kindArgument(const CliArguments& args, std::size_t index) {
    const std::string& kind = args.argument(index, "kind (live, vod or series)");
    if (kind == "live")
        return Kind::live;
    if (kind == "vod")
        return Kind::vod;
    if (kind == "series")
        return Kind::series;
    throw UsageError(args.command + ": kind must be live, vod or series, not \"" + kind + "\"");
}

// Stream addresses carry the password; unless the user asks to see it, the address is built from
// a copy of the record whose password is masked.
XtreamServer shownServer(const CliArguments& args, const XtreamApi& api) {
    const XtreamServer& server = api.server();
    if (args.flag("show-password"))
        return server;
    // The masked copy keeps the other fields, among them the stream base address, so it differs
    // from the real record in the password alone.
    return XtreamServer(server.name(), server.url(), server.username(), "***", server.streamBaseUrl(),
                        server.lastUsed());
}

// The stats are read after the await, because they describe the request that has just finished;
// the other querying commands keep the same order.
QCoro::Task<void> login(CliContext& context) {
    auto api = context.api();
    const LoginResult result = co_await api->login();
    context.print(Json{{"serverInfo", toJson(result.serverInfo)}, {"userInfo", toJson(result.userInfo)}});
    context.reportStats(api->lastStats());
}

// Each query is awaited in its own statement: GCC 12 mishandles a task chosen by ?: inside co_await.
QCoro::Task<void> categories(CliContext& context) {
    // Arguments are checked before context.api(), which reads the password, so a mistyped kind is
    // reported first. The commands below keep to this order.
    const Kind kind = kindArgument(context.args, 0);
    auto api = context.api();
    std::vector<StreamCategory> list;
    if (kind == Kind::live)
        list = co_await api->getLiveCategories();
    else if (kind == Kind::vod)
        list = co_await api->getVodCategories();
    else
        list = co_await api->getSeriesCategories();
    printAll(context, list);
    context.reportStats(api->lastStats());
}

QCoro::Task<void> streams(CliContext& context) {
    const Kind kind = kindArgument(context.args, 0);
    // Without --category this is nullopt and goes to the client as such, not as an empty text.
    const auto category = context.args.value("category");
    auto api = context.api();
    // Each kind has its own record type, so each branch holds and prints its own list; categories
    // can share one because all three calls give the same type.
    if (kind == Kind::live) {
        const auto list = co_await api->getLiveStreams(category);
        printAll(context, list);
    } else if (kind == Kind::vod) {
        const auto list = co_await api->getVodStreams(category);
        printAll(context, list);
    } else {
        const auto list = co_await api->getSeries(category);
        printAll(context, list);
    }
    context.reportStats(api->lastStats());
}

QCoro::Task<void> seriesInfo(CliContext& context) {
    const long long id = context.args.integerArgument(0, "SERIES_ID");
    auto api = context.api();
    const auto seasons = co_await api->getSeriesInfo(id);
    printAll(context, seasons);
    context.reportStats(api->lastStats());
}

QCoro::Task<void> epg(CliContext& context) {
    const long long id = context.args.integerArgument(0, "STREAM_ID");
    int limit = 20;
    if (const auto text = context.args.value("limit")) {
        const auto number = panel_json::parseInteger(*text);
        // The range is checked while the number is still a long long, so the cast to int below
        // cannot cut it: 3000000000 is refused here. 0 is accepted.
        if (!number || *number < 0 || *number > 100000)
            throw UsageError("epg: --limit must be a whole number from 0 to 100000");
        limit = int(*number);
    }
    auto api = context.api();
    const auto programs = co_await api->getShortEpg(id, limit);
    // Taken once, after the answer has arrived, so isNow and progress match the moment of
    // printing.
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& program : programs)
        context.print(toJson(program, now));
    context.reportStats(api->lastStats());
}

// "subtitles read" does not come here: findCommand gives it to the entry with that action.
QCoro::Task<void> subtitles(CliContext& context) {
    const Kind kind = kindArgument(context.args, 0);
    // kindArgument also accepts live, and without this test live would fall to the series query
    // below.
    if (kind == Kind::live)
        throw UsageError("subtitles: kind must be vod or series");
    const long long id = context.args.integerArgument(1, "ID");
    auto api = context.api();
    std::vector<SubtitleTrack> tracks;
    if (kind == Kind::vod)
        tracks = co_await api->getVodSubtitles(id);
    else
        tracks = co_await api->getSeriesSubtitles(id);
    printAll(context, tracks);
    context.reportStats(api->lastStats());
}

// Builds an address without sending a request of its own. The client is made for its server record
// alone, yet --url, --username and a password are still needed, because context.api() asks for
// them even when the password is masked.
QCoro::Task<void> urls(CliContext& context) {
    const Kind kind = kindArgument(context.args, 0);
    const long long id = context.args.integerArgument(1, "ID");
    const std::string& ext = context.args.argument(2, "EXT");
    const XtreamServer server = shownServer(context.args, *context.api());
    const std::string url = kind == Kind::live  ? server.liveStreamUrl(id, ext)
                            : kind == Kind::vod ? server.vodStreamUrl(id, ext)
                                                : server.seriesStreamUrl(id, ext);
    context.print(Json{{"url", url}});
    // There is nothing to await, and this statement is what makes the function a coroutine.
    co_return;
}

// In "catchup 7 2024-03-09T07:05:00 60" the stream is argument 0, the start is 1 and the duration
// is 2. Like urls, it needs the panel options and masks the password unless --show-password is
// given.
QCoro::Task<void> catchup(CliContext& context) {
    const long long id = context.args.integerArgument(0, "STREAM_ID");
    const std::string& startText = context.args.argument(1, "START");
    const auto start = parseIsoTime(startText);
    if (!start)
        throw UsageError("catchup: START must be an ISO-8601 date-time such as 2024-03-09T07:05:00");
    const long long duration = context.args.integerArgument(2, "DURATION");
    const XtreamServer server = shownServer(context.args, *context.api());
    context.print(Json{{"url", server.timeshiftUrl(id, *start, duration)}});
    co_return;
}

// The array exists for its initialisers, which fill the command table. Each entry holds the name,
// usage line, options with a value, flags and function; the action is left out and stays empty. A
// name must be in the right list: findCommand refuses an option that is in none, and parse takes
// the word after an unlisted flag as its value.
const bool registered[] = {
    registerCommand({"login", "login", {}, {}, &login}),
    registerCommand({"categories", "categories live|vod|series", {}, {}, &categories}),
    registerCommand({"streams", "streams live|vod|series [--category ID]", {"category"}, {}, &streams}),
    registerCommand({"series-info", "series-info SERIES_ID", {}, {}, &seriesInfo}),
    registerCommand({"epg", "epg STREAM_ID [--limit N]", {"limit"}, {}, &epg}),
    registerCommand({"subtitles", "subtitles vod|series ID", {}, {}, &subtitles}),
    registerCommand({"urls", "urls live|vod|series ID EXT [--show-password]", {}, {"show-password"}, &urls}),
    registerCommand(
        {"catchup", "catchup STREAM_ID START DURATION [--show-password]", {}, {"show-password"}, &catchup}),
};

} // namespace
