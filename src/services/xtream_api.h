#pragma once

#include "core/panel_json.h"
#include "models/category.h"
#include "models/channel.h"
#include "models/epg.h"
#include "models/series.h"
#include "models/server.h"
#include "models/server_info.h"
#include "models/subtitle.h"
#include "models/user_info.h"
#include "models/vod_item.h"

#include <QByteArray>
#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

class HttpClient;
struct HttpResponse;

struct LoginResult {
    ServerInfo serverInfo;
    UserInfo userInfo;
    // The panel answered "auth": 0 in "user_info": it does not know these credentials.
    bool authRefused = false;
};

// What the last finished request cost, for diagnostics (the panel doctor's --stats).
struct RequestStats {
    std::size_t bytesReceived = 0;
    std::chrono::microseconds decodeTime{0};
    std::size_t records = 0;
};

// The decoders the client applies to panel answers, usable on any thread. Each throws OrvException
// on a wrong shape; records themselves never fail on missing keys or loose types.
namespace xtream_decode {
// Turns an answer's body into text by its Content-Type, strictly (as decodeBody does), and parses
// it with the calling thread's parser. UTF-8 bodies are validated in place instead of copied.
panel_json::Element parseBody(const QByteArray& body, const QByteArray& contentType);
// A list answer: anything but an array is an empty list; an element that is not an object fails.
template <typename T> std::vector<T> list(panel_json::Element root) {
    std::vector<T> records;
    if (!root.is_array())
        return records;
    const panel_json::Array array = root.get_array().value_unsafe();
    records.reserve(array.size());
    for (const panel_json::Element element : array)
        records.push_back(T::fromJson(panel_json::expectObject(element, "list element")));
    return records;
}
LoginResult login(panel_json::Object answer);
// Seasons sorted by number; "episodes" must be an object of arrays of objects (or null).
std::vector<Season> seriesInfo(panel_json::Object answer);
// The "epg_listings" array of an object, or a top-level array; anything else is no entries.
std::vector<EpgProgram> shortEpg(panel_json::Element root, const QDateTime& now);
// What a worker hands back: the decoded value or the failure, and the time it took.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    std::chrono::microseconds decodeTime{0};
};
// The tracks of "info.subtitles" then "movie_data.subtitles"; elements that are not objects with
// a "url" are skipped.
std::vector<SubtitleTrack> subtitles(panel_json::Object answer);
} // namespace xtream_decode

// The client of one Xtream panel for one account. Not copyable; a caller keeps its owning
// shared_ptr alive across every co_await. Answers are decoded on a worker thread and handed back
// as finished records; the coroutines resume on the thread that called them.
class XtreamApi {
public:
    explicit XtreamApi(XtreamServer server);
    ~XtreamApi();
    XtreamApi(const XtreamApi&) = delete;
    XtreamApi& operator=(const XtreamApi&) = delete;

    const XtreamServer& server() const { return _server; }
    // Every later request and address uses the new record.
    void setServer(XtreamServer server);

    QCoro::Task<LoginResult> login();
    QCoro::Task<std::vector<StreamCategory>> getLiveCategories();
    QCoro::Task<std::vector<LiveChannel>> getLiveStreams(std::optional<std::string> categoryId = {});
    QCoro::Task<std::vector<StreamCategory>> getVodCategories();
    QCoro::Task<std::vector<VodItem>> getVodStreams(std::optional<std::string> categoryId = {});
    QCoro::Task<std::vector<StreamCategory>> getSeriesCategories();
    QCoro::Task<std::vector<Series>> getSeries(std::optional<std::string> categoryId = {});
    QCoro::Task<std::vector<Season>> getSeriesInfo(long long seriesId);
    // A status other than 200 is an empty guide, not a failure.
    QCoro::Task<std::vector<EpgProgram>> getShortEpg(long long streamId, int limit = 20);
    // Never fail: any failure gives an empty list.
    QCoro::Task<std::vector<SubtitleTrack>> getVodSubtitles(long long streamId);
    QCoro::Task<std::vector<SubtitleTrack>> getSeriesSubtitles(long long seriesId);

    std::string liveUrl(long long streamId, const std::string& ext) const {
        return _server.liveStreamUrl(streamId, ext);
    }
    std::string vodUrl(long long streamId, const std::string& ext) const {
        return _server.vodStreamUrl(streamId, ext);
    }
    std::string seriesUrl(long long episodeId, const std::string& ext) const {
        return _server.seriesStreamUrl(episodeId, ext);
    }
    std::string catchupUrl(long long streamId, const QDateTime& start, long long durationMinutes) const {
        return _server.timeshiftUrl(streamId, start, durationMinutes);
    }

    // Closes the HTTP client; requests in flight end with its closed-connection failure.
    void dispose();

    // The limits on the whole answer: 15 s for single answers and 30 s for lists. Tests and
    // diagnostics may shorten them.
    void setTimeLimits(std::chrono::milliseconds single, std::chrono::milliseconds list);
    // The largest answer read, in bytes; the panel answer setting (512 MB unless set) by default.
    void setAnswerLimit(qint64 bytes);
    const RequestStats& lastStats() const { return _stats; }

private:
    static std::vector<SubtitleTrack> _extractSubtitles(panel_json::Object answer);
    std::string _baseUrl() const { return _server.baseApiUrl(); }
    void _applyPin();

    // GET with a limit; a status other than 200 fails with "Server returned <code>".
    QCoro::Task<HttpResponse> _fetch(const std::string& url, std::chrono::milliseconds limit);
    // A single answer whose top level must be an object (15 s), decoded on a worker.
    template <typename T> QCoro::Task<T> _get(std::string url, T (*decode)(panel_json::Object));
    // A list answer (30 s), decoded on a worker: a top level other than an array is an empty list.
    template <typename T> QCoro::Task<std::vector<T>> _getList(std::string url);
    // Hands a worker's result (or failure) back on the calling thread and notes its cost.
    template <typename T> T _finish(xtream_decode::Outcome<T>& outcome);
    QCoro::Task<std::vector<SubtitleTrack>> _subtitles(std::string url);
    std::string _withCategory(const char* action, const std::optional<std::string>& categoryId) const;

    XtreamServer _server;
    std::unique_ptr<HttpClient> _client;
    std::chrono::milliseconds _singleLimit{15000};
    std::chrono::milliseconds _listLimit{30000};
    RequestStats _stats;
};
