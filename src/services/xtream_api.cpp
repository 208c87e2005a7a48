/*
 * Requests panel answers over HTTP, decodes their JSON on a worker thread and gives finished
 * records to the awaiting coroutine. Most requests build an address from the server record and
 * pass through _get or _getList, which chain _fetch, startDecode and _finish; getShortEpg calls
 * the client itself because it tolerates other statuses. Worker and coroutine share one Outcome,
 * which may be read only after the job has been awaited. The server record, the time limits and
 * the cost figures belong to the client object and are shared by its requests.
 */
#include "services/xtream_api.h"
#include "services/xtream_decode.h"

#include "core/errors.h"
#include "services/config_settings.h"
#include "services/http.h"

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include <QCoro/QCoroFuture>

namespace xtream_decode {

// The element refers to memory of the calling thread's parser, so it must be decoded on this
// thread and before the next parse here. The text itself may go once parsed, because the parser
// keeps its own copy of the strings; that is why the local text below can be a temporary.
panel_json::Element parseBody(const QByteArray& body, const QByteArray& contentType) {
    if (isUtf8ContentType(contentType)) {
        // A catalogue answer is tens of megabytes: checking it in place spares a copy of the body.
        if (!simdjson::validate_utf8(body.constData(), size_t(body.size())))
            throw OrvException("Invalid UTF-8 data in the answer");
        return panel_json::parseWithThreadParser(std::string_view(body.constData(), size_t(body.size())));
    }
    const std::string text = decodeBody(body, contentType);
    return panel_json::parseWithThreadParser(text);
}

LoginResult login(panel_json::Object answer) {
    using namespace panel_json;
    // Missing or null counts as an empty object; any other non-object fails the login.
    const auto userInfo = find(answer, "user_info");
    const auto serverInfo = find(answer, "server_info");
    LoginResult result{
        serverInfo ? ServerInfo::fromJson(expectObject(*serverInfo, "\"server_info\"")) : ServerInfo(),
        userInfo ? UserInfo::fromJson(expectObject(*userInfo, "\"user_info\"")) : UserInfo(),
    };
    // value_unsafe() skips the type check, hence the is_object() test before it. A value that
    // gives no number yields an empty optional, which does not equal 0, so only a real zero marks
    // the login as refused.
    if (userInfo && userInfo->is_object())
        if (const auto auth = find(userInfo->get_object().value_unsafe(), "auth"); auth && !auth->is_null())
            result.authRefused = parseInteger(textForm(*auth)) == 0;
    return result;
}

// The keys of "episodes" are the season numbers: {"2": [...], "1": [...]} becomes season 1, then
// season 2.
std::vector<Season> seriesInfo(panel_json::Object answer) {
    using namespace panel_json;
    std::vector<Season> seasons;
    const auto episodes = find(answer, "episodes");
    if (!episodes)
        return seasons;
    // Some panels send an array for a series without episodes; that is not a shape we read.
    const Object byNumber = expectObject(*episodes, "\"episodes\"");
    for (const auto field : byNumber) {
        // A key that is not a number becomes season 0 and so sorts ahead of season 1.
        const long long number = parseInteger(field.key).value_or(0);
        std::vector<Episode> list;
        // A null season is kept, with no episodes, instead of failing the whole series.
        if (!field.value.is_null()) {
            const Array array = expectArray(field.value, "a season of \"episodes\"");
            list.reserve(array.size());
            for (const Element element : array)
                list.push_back(Episode::fromJson(expectObject(element, "an episode")));
        }
        seasons.emplace_back(number, std::move(list));
    }
    // Stable, so that seasons sharing a number, such as two keys that both became 0, stay in the
    // panel's order.
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const Season& a, const Season& b) { return a.seasonNumber() < b.seasonNumber(); });
    return seasons;
}

std::vector<EpgProgram> shortEpg(panel_json::Element root, const QDateTime& now) {
    using namespace panel_json;
    std::optional<Array> entries;
    // The two accepted shapes differ in strictness: a root that is neither array nor object gives
    // no entries, while an "epg_listings" of the wrong type throws.
    if (root.is_array()) {
        entries = root.get_array().value_unsafe();
    } else if (root.is_object()) {
        const Object object = root.get_object().value_unsafe();
        if (const auto listings = find(object, "epg_listings"))
            entries = expectArray(*listings, "\"epg_listings\"");
    }
    std::vector<EpgProgram> programs;
    if (!entries)
        return programs;
    programs.reserve(entries->size());
    // One `now` serves all entries, so a single answer is not split across two moments.
    for (const Element element : *entries)
        programs.push_back(EpgProgram::fromJson(expectObject(element, "a guide entry"), now));
    return programs;
}

namespace {
// Appends to `tracks` and leaves what is already there. Unlike the other decoders it steps over
// wrong shapes without throwing, so a malformed "info" does not hide the tracks of "movie_data".
void scanTracks(panel_json::Object answer, std::string_view holder, std::vector<SubtitleTrack>& tracks) {
    using namespace panel_json;
    const auto group = find(answer, holder);
    if (!group || !group->is_object())
        return;
    const auto list = find(group->get_object().value_unsafe(), "subtitles");
    if (!list || !list->is_array())
        return;
    const Array array = list->get_array().value_unsafe();
    for (const Element element : array) {
        if (!element.is_object())
            continue;
        const Object track = element.get_object().value_unsafe();
        if (find(track, "url"))
            tracks.push_back(SubtitleTrack::fromJson(track));
    }
}
} // namespace

// The order of the two scans is the order of the result, and a track listed in both places appears
// twice.
std::vector<SubtitleTrack> subtitles(panel_json::Object answer) {
    std::vector<SubtitleTrack> tracks;
    scanTracks(answer, "info", tracks);
    scanTracks(answer, "movie_data", tracks);
    return tracks;
}

} // namespace xtream_decode

namespace {

// Counts a single answer as one record; for a vector the more specialised overload below is
// chosen.
template <typename T> std::size_t recordCount(const T&) {
    return 1;
}
template <typename T> std::size_t recordCount(const std::vector<T>& list) {
    return list.size();
}

// The coroutines below never build a capturing lambda inside a co_await expression: GCC 12
// destroys such temporaries twice. The worker job is made here, in an ordinary function.
template <typename T, typename Decode>
QFuture<void> startDecode(const std::shared_ptr<xtream_decode::Outcome<T>>& outcome,
                          const HttpResponse& response, Decode decode) {
    // The result travels back through the shared slot: a QFuture would copy a list of 100k records.
    return QtConcurrent::run([outcome, response, decode] {
        // The job holds its own copies of the slot, the response and the decoder, so it does not
        // depend on the coroutine that started it still existing.
        QElapsedTimer clock;
        clock.start();
        try {
            outcome->value.emplace(decode(xtream_decode::parseBody(response.body, response.contentType)));
        } catch (...) {
            // Kept for _finish to rethrow on the calling side, after it has noted the time.
            outcome->error = std::current_exception();
        }
        // Set after the try block, so a failed decode is timed too; 2,500,000 ns is stored as 2500
        // microseconds.
        outcome->decodeTime = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
    });
}

// Adapts a decoder that takes an object to the root element a worker has. A top-level array, even
// an empty one, fails here, whereas ListDecoder reads other shapes as an empty list.
template <typename T> struct ObjectDecoder {
    T (*decode)(panel_json::Object);
    T operator()(panel_json::Element root) const {
        if (!root.is_object())
            throw OrvException("Unexpected response format");
        return decode(root.get_object().value_unsafe());
    }
};

template <typename T> struct ListDecoder {
    std::vector<T> operator()(panel_json::Element root) const { return xtream_decode::list<T>(root); }
};

// Carries the caller's moment to the worker, since a plain function pointer could not hold it.
struct GuideDecoder {
    QDateTime now;
    std::vector<EpgProgram> operator()(panel_json::Element root) const {
        return xtream_decode::shortEpg(root, now);
    }
};

} // namespace

// The body needs both members in place: the limit goes to the client, and _applyPin reads the
// server record. The setting is read once here, so a later change reaches this client only through
// setAnswerLimit.
XtreamApi::XtreamApi(XtreamServer server)
    : _server(std::move(server)), _client(std::make_unique<HttpClient>()) {
    setAnswerLimit(currentConfigSettings().panelAnswerLimitMb * answer_limits::megabyte);
    _applyPin();
}

// The record must be replaced before the pin is applied, because _applyPin reads the address and
// fingerprint from it. Requests already sent keep the address they were built with.
void XtreamApi::setServer(XtreamServer server) {
    _server = std::move(server);
    _applyPin();
}

void XtreamApi::_applyPin() {
    // A certificate the user trusted for this panel counts for the panel's own host and port only:
    // for this client's requests, and for the other requests toward the panel (pictures, subtitle
    // files, the player's streams) through the pins of the sources in use.
    if (const auto pin = CertificatePin::of(_server.url(), _server.pinnedCertificate())) {
        _client->setPinnedCertificate(pin->peer, pin->fingerprint);
        trusted_certificates::pin(*pin);
    }
}

void XtreamApi::setAnswerLimit(qint64 bytes) {
    _client->setMaxAnswerBytes(bytes);
}

// Defined here because the header only declares HttpClient, and destroying the unique_ptr needs
// the complete type.
XtreamApi::~XtreamApi() = default;

void XtreamApi::dispose() {
    _client->close();
}

// Affects requests started afterwards; a running one was given its limit by value.
void XtreamApi::setTimeLimits(std::chrono::milliseconds single, std::chrono::milliseconds list) {
    _singleLimit = single;
    _listLimit = list;
}

// `url` is a reference, so the caller must keep the string alive while it awaits; _get and
// _getList do so with their own by-value parameter.
QCoro::Task<HttpResponse> XtreamApi::_fetch(const std::string& url, std::chrono::milliseconds limit) {
    const QString address = QString::fromStdString(url);
    HttpResponse response = co_await _client->get(address, limit);
    // Noted before the status check, so a refused request still shows its bytes, with zero time
    // and records. When the client itself throws, the figures of the previous answer stay.
    _stats = RequestStats{std::size_t(response.body.size()), {}, 0};
    if (response.status != 200)
        throw OrvException("Server returned " + std::to_string(response.status));
    co_return response;
}

// Moves the value out, so call it once per outcome and only after the job has ended. The time is
// stored before the rethrow; the record count stays 0 on failure.
template <typename T> T XtreamApi::_finish(xtream_decode::Outcome<T>& outcome) {
    _stats.decodeTime = outcome.decodeTime;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    _stats.records = recordCount(*outcome.value);
    return std::move(*outcome.value);
}

// `url` is taken by value because the callers pass temporaries, which would be gone once the
// coroutine suspends.
template <typename T> QCoro::Task<T> XtreamApi::_get(std::string url, T (*decode)(panel_json::Object)) {
    const HttpResponse response = co_await _fetch(url, _singleLimit);
    auto outcome = std::make_shared<xtream_decode::Outcome<T>>();
    QFuture<void> job = startDecode(outcome, response, ObjectDecoder<T>{decode});
    // Waits without blocking the calling thread. Reading the outcome earlier would race with the
    // worker that fills it.
    co_await job;
    co_return _finish(*outcome);
}

// Differs from _get in its longer limit and in the decoder, which needs no function pointer
// because the record type selects it.
template <typename T> QCoro::Task<std::vector<T>> XtreamApi::_getList(std::string url) {
    const HttpResponse response = co_await _fetch(url, _listLimit);
    auto outcome = std::make_shared<xtream_decode::Outcome<std::vector<T>>>();
    QFuture<void> job = startDecode(outcome, response, ListDecoder<T>{});
    co_await job;
    co_return _finish(*outcome);
}

// Begins with "&", so the base address must already carry a query. Category "5" adds
// "&category_id=5"; no value leaves the parameter out, while an empty string still sends it
// without a value.
std::string XtreamApi::_withCategory(const char* action, const std::optional<std::string>& categoryId) const {
    std::string url = _baseUrl() + "&action=" + action;
    if (categoryId)
        url += "&category_id=" + *categoryId; // sent as given, like the panel's own clients do
    return url;
}

// The base address without an action is the login request.
QCoro::Task<LoginResult> XtreamApi::login() {
    LoginResult result = co_await _get<LoginResult>(_baseUrl(), &xtream_decode::login);
    // Refers into `result`, which stays in place until the messages below have been built.
    const std::string& status = result.userInfo.status();
    if (status == "Active" && !result.authRefused)
        co_return result;
    // A named status says more than a refused login; without one, "auth": 0 means the panel
    // does not know the credentials.
    if (result.authRefused && (status.empty() || status == "Active"))
        throw OrvException("Wrong username or password");
    // Reached with a status such as "Banned", refused or not, and with an empty status that was
    // not refused. The comparison is case-sensitive, so "active" ends here as well.
    throw OrvException("Account is not active (status: " + status + ")");
}

// This and the similar getters are ordinary functions that hand on the task of _getList, so
// failures surface when the caller awaits it.
QCoro::Task<std::vector<StreamCategory>> XtreamApi::getLiveCategories() {
    return _getList<StreamCategory>(_withCategory("get_live_categories", std::nullopt));
}

QCoro::Task<std::vector<LiveChannel>> XtreamApi::getLiveStreams(std::optional<std::string> categoryId) {
    return _getList<LiveChannel>(_withCategory("get_live_streams", categoryId));
}

QCoro::Task<std::vector<StreamCategory>> XtreamApi::getVodCategories() {
    return _getList<StreamCategory>(_withCategory("get_vod_categories", std::nullopt));
}

QCoro::Task<std::vector<VodItem>> XtreamApi::getVodStreams(std::optional<std::string> categoryId) {
    return _getList<VodItem>(_withCategory("get_vod_streams", categoryId));
}

QCoro::Task<std::vector<StreamCategory>> XtreamApi::getSeriesCategories() {
    return _getList<StreamCategory>(_withCategory("get_series_categories", std::nullopt));
}

QCoro::Task<std::vector<Series>> XtreamApi::getSeries(std::optional<std::string> categoryId) {
    return _getList<Series>(_withCategory("get_series", categoryId));
}

QCoro::Task<std::vector<Season>> XtreamApi::getSeriesInfo(long long seriesId) {
    return _get<std::vector<Season>>(_baseUrl() +
                                         "&action=get_series_info&series_id=" + std::to_string(seriesId),
                                     &xtream_decode::seriesInfo);
}

QCoro::Task<std::vector<EpgProgram>> XtreamApi::getShortEpg(long long streamId, int limit) {
    const std::string url = _baseUrl() + "&action=get_short_epg&stream_id=" + std::to_string(streamId) +
                            "&limit=" + std::to_string(limit);
    const QString address = QString::fromStdString(url);
    // Bypasses _fetch, which would throw on a status other than 200.
    const HttpResponse response = co_await _client->get(address, _singleLimit);
    _stats = RequestStats{std::size_t(response.body.size()), {}, 0};
    if (response.status != 200)
        co_return std::vector<EpgProgram>{};
    auto outcome = std::make_shared<xtream_decode::Outcome<std::vector<EpgProgram>>>();
    // Only the status is forgiven: a body that cannot be decoded still throws from _finish. The
    // time is taken after the answer has arrived, so waiting for the network does not age it.
    QFuture<void> job = startDecode(outcome, response, GuideDecoder{QDateTime::currentDateTime()});
    co_await job;
    co_return _finish(*outcome);
}

std::vector<SubtitleTrack> XtreamApi::_extractSubtitles(panel_json::Object answer) {
    return xtream_decode::subtitles(answer);
}

QCoro::Task<std::vector<SubtitleTrack>> XtreamApi::_subtitles(std::string url) {
    try {
        // The co_await has to stay inside the try: handing the task on unawaited would let its
        // failure reach the caller.
        co_return co_await _get<std::vector<SubtitleTrack>>(url, &XtreamApi::_extractSubtitles);
    } catch (...) {
        // No tracks is the answer to every failure: the player then simply offers none.
    }
    co_return std::vector<SubtitleTrack>{};
}

QCoro::Task<std::vector<SubtitleTrack>> XtreamApi::getVodSubtitles(long long streamId) {
    return _subtitles(_baseUrl() + "&action=get_vod_info&vod_id=" + std::to_string(streamId));
}

// Sends the same request as getSeriesInfo but reads other parts of the answer, so using both costs
// two requests.
QCoro::Task<std::vector<SubtitleTrack>> XtreamApi::getSeriesSubtitles(long long seriesId) {
    return _subtitles(_baseUrl() + "&action=get_series_info&series_id=" + std::to_string(seriesId));
}
