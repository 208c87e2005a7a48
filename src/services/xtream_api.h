#pragma once

#include "core/panel_json_types.h"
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
#include <exception>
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

namespace xtream_decode {
// What a worker hands back: the decoded value or the failure, and the time it took.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    std::chrono::microseconds decodeTime{0};
};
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
