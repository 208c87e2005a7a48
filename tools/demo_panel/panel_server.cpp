/*
 * Runs a local HTTP server that answers like an IPTV panel and can be told to answer badly. Routes
 * check credentials where they need them and build a normal Answer; respond() looks up the fault
 * set for the target and sends the answer as it is or changed, and sendBody() streams the bytes.
 * Handlers run on several threads, so Impl::mutex guards what tests can change while the server
 * runs, and the media slot has its own lock. The catalogue is filled before the first request and
 * then only read.
 */
#include "panel_server.h"

#include "m3u.h"
#include "xmltv.h"

#include "media.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using Body = PanelFault::Body;
using SharedText = std::shared_ptr<const std::string>;

constexpr const char* kJsonType = "application/json";

// What a route sends when no fault is set. The body is shared and constant, so several connections
// can send one large list without a copy. It must not be null, since respond() and sendBody() read
// it unchecked.
struct Answer {
    int status = 200;
    std::string contentType = kJsonType;
    SharedText body;
};

SharedText share(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

Answer json(std::string text) {
    return Answer{200, kJsonType, share(std::move(text))};
}

// The whole text has to be a number: "12" gives 12, while "12a", an empty text and a value too
// large for long long give the fallback.
long long toInteger(const std::string& text, long long fallback) {
    try {
        std::size_t used = 0;
        long long v = std::stoll(text, &used);
        return used == text.size() ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

// Appends one code point as a JSON escape (a surrogate pair above the basic plane).
void appendUnicodeEscape(std::string& out, unsigned cp) {
    char buf[16];
    if (cp >= 0x10000) {
        cp -= 0x10000;
        std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", 0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF));
    } else {
        std::snprintf(buf, sizeof buf, "\\u%04x", cp);
    }
    out += buf;
}

// UTF-8 to Latin-1. Characters Latin-1 lacks become JSON escapes in a JSON body (so the decoded
// text stays the same) and "?" elsewhere.
std::string toLatin1(const std::string& utf8, bool jsonEscapes) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Unsigned, so that bytes from 0x80 up stay positive in the comparisons and shifts below.
        unsigned char c = utf8[i];
        unsigned cp;
        int len;
        // The lead byte tells the length: 110xxxxx starts two bytes, 1110xxxx three, and whatever
        // is left is taken as the start of four.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        // Each following byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9. The bound on i + k
        // stops a sequence cut off at the end of the text from being read past it.
        for (int k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += len;
        if (cp < 0x100)
            out.push_back(char(cp));
        else if (jsonEscapes)
            appendUnicodeEscape(out, cp);
        else
            out.push_back('?');
    }
    return out;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

std::string errorPage(int status) {
    return "<html><head><title>" + std::to_string(status) + "</title></head><body><h1>" +
           std::to_string(status) + " " + reasonPhrase(status) + "</h1></body></html>";
}

// The error shape of the Firestore REST service: the number, a message and a status word. A status
// without a word of its own here is called INTERNAL but keeps its number.
std::string firestoreError(int status) {
    const char* code = status == 404   ? "NOT_FOUND"
                       : status == 403 ? "PERMISSION_DENIED"
                       : status == 400 ? "INVALID_ARGUMENT"
                       : status == 503 ? "UNAVAILABLE"
                                       : "INTERNAL";
    nlohmann::ordered_json e;
    e["error"]["code"] = status;
    e["error"]["message"] = status == 404 ? "Document not found." : "The service answered with an error.";
    e["error"]["status"] = code;
    return e.dump();
}

// A record-shaped element of about 400 bytes, repeated to make huge answers.
const std::string& fillerElement() {
    // Built on the first call and kept; C++ makes this initialisation happen once even when two
    // threads arrive together.
    static const std::string element =
        R"({"num":0,"name":"Filler entry to make the answer very large","stream_type":"movie","stream_id":"0",)"
        R"("stream_icon":"","rating":"0","rating_5based":0,"added":"1640995200","is_adult":0,"category_id":"0",)"
        R"("category_ids":[0],"container_extension":"mp4","custom_sid":null,"direct_source":"","tmdb":"",)"
        R"("trailer":"","episode_run_time":"0","plot":"Lorem ipsum dolor sit amet, consectetur adipiscing elit"})";
    return element;
}

constexpr std::size_t kHugeSize = 50u * 1024 * 1024;

// Puts filler in front of the normal content and keeps the result valid JSON that still holds the
// real data. With F as the filler, [a] becomes [F,F,a] and {"x":1} becomes {"filler":[F,F],"x":1}.
std::string hugeJson(const std::string& normal) {
    std::string out;
    out.reserve(kHugeSize + normal.size() + 1024);
    bool array = !normal.empty() && normal.front() == '[';
    out += array ? "[" : "{\"filler\":[";
    while (out.size() < kHugeSize) {
        out += fillerElement();
        out.push_back(',');
    }
    // Takes off the comma after the last filler element.
    out.pop_back();
    if (array) {
        // More than two characters means more than an empty pair of brackets. Copying from index 1
        // skips the opening bracket, and the closing one of the normal text then ends the whole.
        if (normal.size() > 2) {
            out.push_back(',');
            out.append(normal, 1, std::string::npos);
        } else {
            out.push_back(']');
        }
    } else {
        out += "]";
        if (normal.size() > 2) {
            out.push_back(',');
            out.append(normal, 1, std::string::npos);
        } else {
            out.push_back('}');
        }
    }
    return out;
}

// Decides between the JSON form of a fault and the plain one. Only streams and subtitle files
// count as plain; playlists and guides go the JSON way.
bool isApiTarget(const std::string& target) {
    return target != "stream" && target != "subtitle";
}

} // namespace

// ---------------------------------------------------------------------------------------------
struct PanelServer::Impl {
    // Read without a lock, except guideCompression, which can change while the server runs and is
    // read and written under `mutex`.
    PanelOptions options;
    Catalogue catalogue;
    httplib::Server server;
    std::thread thread;
    // Port and base address are set before the accept thread starts and stay the same, so handlers
    // read them without a lock.
    int port = 0;
    std::string base;
    // The streams, once made. Shared with the thread that makes them in the background, which
    // may outlive the server (it is left to finish on its own).
    struct MediaSlot {
        // Guards the two fields below. The thread that makes the streams sets one of them: the
        // media on success, the failure text otherwise.
        std::mutex mutex;
        std::shared_ptr<const DemoMedia> media;
        std::string failure;
    };
    std::shared_ptr<MediaSlot> mediaSlot = std::make_shared<MediaSlot>();

    // Hands out a copy of the pointer, so the media stays alive for the caller once the lock is
    // released. Null without a media folder, while the files are being made and after that has
    // failed.
    std::shared_ptr<const DemoMedia> currentMedia() const {
        std::lock_guard lock(mediaSlot->mutex);
        return mediaSlot->media;
    }

    // Guards the stop flag, the faults, the request log, both configuration forms and
    // options.guideCompression. It is not recursive, and respond() takes it through faultFor(), so
    // a handler must have let go of it before it calls respond().
    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    // Keyed by target: the name of an API action, or "login", "config", "xmltv", "playlist",
    // "epg", "stream" or "subtitle", as the routes pass them to respond().
    std::map<std::string, PanelFault> faults;
    std::vector<std::pair<std::string, std::string>> requests; // path with query, user agent
    DemoConfig config;
    // When set, it is sent word for word in place of `config`. The methods that change `config`
    // clear it again.
    std::optional<std::string> rawConfig;

    // Full lists are built once, on first request, and shared by every answer.
    std::once_flag liveOnce, vodOnce, seriesOnce;
    // These hold addresses and so need `base`, which is known only after the port is bound. The
    // category lists below do not, so the constructor makes them.
    SharedText liveAll, vodAll, seriesAll;
    SharedText liveCategories, vodCategories, seriesCategories;

    explicit Impl(PanelOptions o) : options(std::move(o)) {
        catalogue = Catalogue::generate({options.seed, options.channels, options.movies, options.series,
                                         options.leadingLiveCategorySizes});
        liveCategories = share(panel_answers::categoriesJson(catalogue.liveCategories));
        vodCategories = share(panel_answers::categoriesJson(catalogue.vodCategories));
        seriesCategories = share(panel_answers::categoriesJson(catalogue.seriesCategories));
    }

    bool credentialsMatch(const std::string& user, const std::string& pass) const {
        return user == options.username && pass == options.password;
    }

    // Gives back a copy, so that setFault() or clearFaults() on another thread cannot change a
    // fault while its answer is being made.
    std::optional<PanelFault> faultFor(const std::string& target) const {
        std::lock_guard lock(mutex);
        auto it = faults.find(target);
        if (it == faults.end())
            return std::nullopt;
        return it->second;
    }

    // Waits, but gives up at once when the server stops, so that a long delay never holds up
    // the end of a test.
    bool waitFor(int ms) {
        // wait_for returns the value of `stopping`, so the result is true after the full delay and
        // false when the server stops. The lock is free during the wait, and other requests go on.
        std::unique_lock lock(mutex);
        return !stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    Answer loginAnswer() const {
        nlohmann::ordered_json j;
        // Finish with `u` before `s` is taken: ordered_json keeps its members in a vector, so
        // adding "server_info" may move "user_info" and leave this reference dangling.
        auto& u = j["user_info"];
        const long long now = std::time(nullptr);
        u["username"] = options.username;
        u["password"] = options.password;
        u["message"] = "Welcome to the Orv demo panel";
        u["auth"] = 1;
        u["status"] = "Active";
        // Whole days: the division drops the time of day, so the date lies 365 days after the last
        // UTC midnight and stays the same throughout a day.
        u["exp_date"] = std::to_string((now / 86400 + 365) * 86400);
        u["is_trial"] = "0";
        u["active_cons"] = "0";
        u["created_at"] = "1640995200";
        u["max_connections"] = "2";
        u["allowed_output_formats"] = {"m3u8", "ts"};
        auto& s = j["server_info"];
        s["url"] = "127.0.0.1";
        s["port"] = std::to_string(port);
        s["https_port"] = "443";
        s["server_protocol"] = "http";
        s["rtmp_port"] = "8880";
        s["timezone"] = "UTC";
        s["timestamp_now"] = now;
        s["time_now"] = panel_answers::localTimeText(now);
        s["process"] = true;
        return json(j.dump());
    }

    // Builds the normal answer for an action; faults come later, in respond(). Wrong credentials
    // give status 200 with auth 0 and not an HTTP error, so a client has to look into the body.
    Answer apiAnswer(const std::string& action, const httplib::Request& req) {
        if (!credentialsMatch(req.get_param_value("username"), req.get_param_value("password")))
            return json(R"({"user_info":{"auth":0}})");
        const std::string category = req.get_param_value("category_id");
        if (action.empty())
            return loginAnswer();
        if (action == "get_live_categories")
            return {200, kJsonType, liveCategories};
        if (action == "get_vod_categories")
            return {200, kJsonType, vodCategories};
        if (action == "get_series_categories")
            return {200, kJsonType, seriesCategories};
        if (action == "get_live_streams") {
            // A list for one category is built for each request; only the full list is kept.
            if (!category.empty())
                return json(panel_answers::liveStreamsJson(catalogue, base, category));
            // Requests that arrive together wait here for a single build. After call_once returns,
            // liveAll no longer changes and is read without a lock.
            std::call_once(liveOnce,
                           [&] { liveAll = share(panel_answers::liveStreamsJson(catalogue, base)); });
            return {200, kJsonType, liveAll};
        }
        if (action == "get_vod_streams") {
            if (!category.empty())
                return json(panel_answers::vodStreamsJson(catalogue, base, category));
            std::call_once(vodOnce, [&] { vodAll = share(panel_answers::vodStreamsJson(catalogue, base)); });
            return {200, kJsonType, vodAll};
        }
        if (action == "get_series") {
            if (!category.empty())
                return json(panel_answers::seriesJson(catalogue, base, category));
            std::call_once(seriesOnce,
                           [&] { seriesAll = share(panel_answers::seriesJson(catalogue, base)); });
            return {200, kJsonType, seriesAll};
        }
        if (action == "get_series_info") {
            // A missing or malformed id becomes -1 and goes through the same lookup as any other.
            const SeriesRecord* s = catalogue.findSeries(toInteger(req.get_param_value("series_id"), -1));
            // An unknown id is still answered with status 200 and the usual keys, each holding an
            // empty list.
            if (!s)
                return json(R"({"seasons":[],"info":[],"episodes":[]})");
            return json(panel_answers::seriesInfoJson(catalogue, *s, base));
        }
        if (action == "get_vod_info") {
            const MovieRecord* m = catalogue.findMovie(toInteger(req.get_param_value("vod_id"), -1));
            if (!m)
                return json(R"({"info":[],"movie_data":[]})");
            return json(panel_answers::vodInfoJson(catalogue, *m, base));
        }
        if (action == "get_short_epg") {
            const ChannelRecord* ch = catalogue.findChannel(toInteger(req.get_param_value("stream_id"), -1));
            // Four entries when the limit is missing or not a number.
            const int limit = int(toInteger(req.get_param_value("limit"), 4));
            if (!ch)
                return json(R"({"epg_listings":[]})");
            return json(panel_answers::shortEpgJson(catalogue, *ch, std::time(nullptr), limit));
        }
        // An action not handled above gets an empty list, also with status 200.
        return json("[]");
    }

    Answer configAnswer(const httplib::Request& req) {
        // The two groups of the route's pattern: the project and the document name.
        const std::string project = req.matches[1];
        const std::string document = req.matches[2];
        // With no key configured, a request needs none.
        if (!options.configApiKey.empty() && req.get_param_value("key") != options.configApiKey)
            return Answer{400, "application/json; charset=UTF-8", share(firestoreError(400))};
        if (project != PanelServer::configProject || document != "android")
            return Answer{404, "application/json; charset=UTF-8", share(firestoreError(404))};
        // Held while the document is built, so that it never mixes two configurations. It is
        // released on return, before the route calls respond().
        std::lock_guard lock(mutex);
        if (rawConfig)
            return Answer{200, "application/json; charset=UTF-8", share(*rawConfig)};
        return Answer{200, "application/json; charset=UTF-8", share(configDocumentJson(config))};
    }

    // The body a fault puts where the normal answer would be.
    static std::string wrongTopLevel(const std::string& target, const std::string& normal) {
        // A bare string where the guide is normally an object. The cases after it turn a list into
        // an object and anything else into an empty list.
        if (target == "get_short_epg")
            return R"("no guide for this channel")";
        if (!normal.empty() && normal.front() == '[')
            return R"({"user_info":{},"error":"unexpected"})";
        return "[]";
    }

    // Unlike wrongTopLevel(), this mostly keeps the outer shape and puts a wrong type further in,
    // for example a string and a number in a list of episodes.
    static std::string wrongElementType(const std::string& target, const std::string& normal) {
        if (target == "login")
            return R"({"user_info":"Active","server_info":{"url":"127.0.0.1"}})";
        if (target == "get_series_info")
            return R"({"seasons":[],"info":{"name":"Broken"},"episodes":{"1":["not an episode",42]}})";
        if (target == "get_short_epg")
            return R"({"epg_listings":[{"title":"","start_timestamp":"0","stop_timestamp":"60"},"not an entry"]})";
        if (target == "get_vod_info")
            return R"({"info":{"subtitles":"none","name":"Broken"},"movie_data":[]})";
        if (target == "config")
            return R"({"fields":{"portals":{"arrayValue":{"values":["not a portal"]}}}})";
        // Lists: a number among the objects.
        if (normal.size() > 2 && normal.front() == '[') {
            // Finds the first border between two objects and puts the number there:
            // [{"a":1},{"b":2}] becomes [{"a":1},42,{"b":2}]. A list with no such border gets the
            // number in front.
            auto split = normal.find("},{");
            if (split != std::string::npos)
                return normal.substr(0, split + 1) + ",42" + normal.substr(split + 1);
            return "[42," + normal.substr(1);
        }
        // An empty list, or a body that is not a list, ends up here.
        return "[42]";
    }

    // Serves `body` with a known length, without compression; when `cutAt` is set, the
    // connection is closed after that many bytes although the length announced the whole body.
    static void sendBody(httplib::Response& res, int status, const std::string& type, SharedText body,
                         std::optional<std::size_t> cutAt = std::nullopt) {
        if (status != 0)
            res.status = status;
        // Without `cutAt` this is the full size, and the early end below does not come into play.
        const std::size_t stopAt = cutAt.value_or(body->size());
        // The provider runs after the route has returned. It holds its own reference to the body,
        // which keeps the bytes alive until the sending is over.
        res.set_content_provider(
            body->size(), type,
            [body, stopAt](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // False makes httplib give up the connection. With 1000 bytes announced and a cut
                // at 500, the client gets 500 and then a closed connection.
                if (offset >= stopAt)
                    return false; // drop the connection mid-body
                // httplib calls again with a later offset until the length is served, so a call
                // may send less than was asked. The test above keeps stopAt - offset from going
                // below zero.
                std::size_t n = std::min({length, stopAt - offset, std::size_t(64 * 1024)});
                return sink.write(body->data() + offset, n);
            });
    }

    // Answers with `normal`, or with what the fault set for `target` makes of it. A status of
    // 0 in `normal` leaves the status to the server (200, or 206 for a range).
    void respond(const std::string& target, const Answer& normal, httplib::Response& res) {
        // Looked up for each request, so a fault set or cleared between two requests shows on the
        // next one.
        std::optional<PanelFault> fault = faultFor(target);
        if (!fault) {
            sendBody(res, normal.status, normal.contentType, normal.body);
            return;
        }
        // False means that the server is stopping, and the handler leaves without a body so that
        // its thread can end.
        if (fault->delayMs > 0 && !waitFor(fault->delayMs))
            return;
        const bool api = isApiTarget(target);
        const int status = fault->status;
        const std::string& text = *normal.body;
        switch (fault->body) {
        case Body::Normal:
            // With one of these statuses the fault is a delay at most: the normal answer goes out
            // with its own status, which keeps range requests working.
            if (status == 200 || status == 206) {
                sendBody(res, normal.status, normal.contentType, normal.body);
            } else if (target == "config") {
                sendBody(res, status, "application/json; charset=UTF-8", share(firestoreError(status)));
            } else {
                sendBody(res, status, "text/html; charset=UTF-8", share(errorPage(status)));
            }
            return;
        case Body::NotJson:
            sendBody(res, status, "text/html; charset=UTF-8",
                     share("<html><body><h1>Service temporarily unavailable</h1><p>Try again "
                           "later.</p></body></html>"));
            return;
        case Body::Truncated:
            // The announced length is that of the half, so the transfer looks complete and only
            // the content is broken. CloseMidBody is the reverse: the full length is announced and
            // the connection breaks off.
            sendBody(res, status, normal.contentType, share(text.substr(0, text.size() / 2)));
            return;
        case Body::Latin1NoCharset:
            // The type names no charset, so nothing tells the client that the bytes are not UTF-8.
            sendBody(res, status, api ? "text/html" : "text/plain", share(toLatin1(text, api)));
            return;
        case Body::InvalidUtf8Json: {
            std::string bad = text;
            // FF and FE occur nowhere in valid UTF-8. Placed after the first quote they fall
            // inside a JSON string, so {"a":1} keeps its structure and only the key is spoiled. A
            // text without quotes gets them in the middle.
            auto quote = bad.find('"');
            bad.insert(quote == std::string::npos ? bad.size() / 2 : quote + 1, "\xff\xfe");
            sendBody(res, status, api ? "application/json; charset=utf-8" : "text/plain; charset=utf-8",
                     share(bad));
            return;
        }
        case Body::WrongTopLevel:
            sendBody(res, status, normal.contentType, share(api ? wrongTopLevel(target, text) : "[]"));
            return;
        case Body::WrongElementType:
            sendBody(res, status, normal.contentType, share(api ? wrongElementType(target, text) : "{}"));
            return;
        case Body::Huge50MB: {
            std::string huge;
            if (api) {
                huge = hugeJson(text);
            } else {
                // Repeats the text until the size is reached, and the last copy may run over it,
                // hence the extra room. An empty text would never grow, so a block of x takes its
                // place.
                huge.reserve(kHugeSize + text.size());
                while (huge.size() < kHugeSize)
                    huge += text.empty() ? std::string(4096, 'x') : text;
            }
            sendBody(res, status, normal.contentType, share(std::move(huge)));
            return;
        }
        case Body::CloseMidBody:
            sendBody(res, status, normal.contentType, normal.body, normal.body->size() / 2);
            return;
        }
    }

    // Keeps the target with its query string, so tests can look at parameters, and falls back to
    // the path when the target is empty.
    void recordRequest(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        // A demo left running for days keeps a bounded log: the older half goes.
        if (requests.size() >= 200000)
            requests.erase(requests.begin(), requests.begin() + requests.size() / 2);
        requests.emplace_back(req.target.empty() ? req.path : req.target, req.get_header_value("User-Agent"));
    }

    void serveMedia(DemoMedia::Kind kind, long long id, const std::string& ext, const httplib::Request& req,
                    httplib::Response& res) {
        using Kind = DemoMedia::Kind;
        // The id is checked before the media, so an unknown one gets 404 even while the streams
        // are being made.
        bool known = false;
        switch (kind) {
        case Kind::Live:
        case Kind::Timeshift:
            known = catalogue.findChannel(id) != nullptr;
            break;
        case Kind::Movie:
            known = catalogue.findMovie(id) != nullptr;
            break;
        case Kind::Episode:
            known = catalogue.findEpisode(id) != nullptr;
            break;
        }
        // Taken once and kept for the whole method, so the checks and the sending see the same
        // media even if it arrives in the meantime.
        auto media = currentMedia();
        if (known && !media && !options.mediaDir.empty()) {
            res.set_header("Retry-After", "5"); // still being made
            sendBody(res, 503, "text/html; charset=UTF-8", share(errorPage(503)));
            return;
        }
        // Also reached for a known id when no media folder was given: there will be no streams, so
        // a retry hint would be of no use.
        if (!known || !media) {
            sendBody(res, 404, "text/html; charset=UTF-8", share(errorPage(404)));
            return;
        }
        if (kind == Kind::Live && ext == "m3u8") {
            const long long nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
            // Only the /live route gets here, and its first two groups are user and password. They
            // go into the segment addresses because the /hls route checks them again.
            const std::string prefix = "/hls/" + std::string(req.matches[1]) + "/" +
                                       std::string(req.matches[2]) + "/" + std::to_string(id) + "/";
            respond("stream",
                    Answer{200, "application/vnd.apple.mpegurl", share(media->livePlaylist(prefix, nowMs))},
                    res);
            return;
        }
        if (kind == Kind::Live || kind == Kind::Timeshift) {
            // Each channel plays the same stream, and so does the archive, whatever start time was
            // asked for.
            respond("stream", Answer{0, "video/mp2t", media->liveTs()}, res);
            return;
        }
        // The film with several tracks exists only as Matroska, so its type is fixed and the
        // extension in the address plays no part. findMovie() cannot give null here, as `known`
        // was tested above.
        if (kind == Kind::Movie && catalogue.findMovie(id)->tracksFilm) {
            respond("stream", Answer{0, "video/x-matroska", media->tracksFilm()}, res);
            return;
        }
        respond("stream", Answer{0, ext == "mkv" ? "video/x-matroska" : "video/mp4", media->movie(ext)}, res);
    }

    void routes();
};

void PanelServer::Impl::routes() {
    // Runs before a route is chosen, so requests that match none are logged as well. Unhandled
    // lets the normal routing go on.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        recordRequest(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/player_api.php", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string action = req.get_param_value("action");
        // The action's name doubles as the fault target. The normal answer is built even when a
        // fault is set, because many faults are made from its text.
        respond(action.empty() ? "login" : action, apiAnswer(action, req), res);
    });

    server.Get("/xmltv.php", [this](const httplib::Request& req, httplib::Response& res) {
        if (!credentialsMatch(req.get_param_value("username"), req.get_param_value("password"))) {
            sendBody(res, 401, "text/html; charset=UTF-8", share(errorPage(401)));
            return;
        }
        // Copied under the lock because setGuideCompression() may run at the same time; the guide
        // itself is then built without holding up other requests.
        PanelOptions::GuideCompression compression;
        {
            std::lock_guard lock(mutex);
            compression = options.guideCompression;
        }
        // Made anew for each request, as it depends on the current time.
        std::string body = xmltv::document(catalogue, std::time(nullptr), options.guideDays);
        if (compression != PanelOptions::GuideCompression::None)
            body = xmltv::gzip(body);
        // With this header an HTTP client unpacks the guide by itself. The raw form sends the same
        // bytes without it and as a plain binary type, so the reader has to recognise gzip from
        // the content.
        if (compression == PanelOptions::GuideCompression::ContentEncoding)
            res.set_header("Content-Encoding", "gzip");
        const char* type = compression == PanelOptions::GuideCompression::RawGzip
                               ? "application/octet-stream"
                               : "application/xml; charset=UTF-8";
        respond("xmltv", Answer{200, type, share(std::move(body))}, res);
    });

    // The panel's own playlist, and a standalone one with a guide of its own.
    server.Get("/get.php", [this](const httplib::Request& req, httplib::Response& res) {
        if (!credentialsMatch(req.get_param_value("username"), req.get_param_value("password"))) {
            sendBody(res, 401, "text/html; charset=UTF-8", share(errorPage(401)));
            return;
        }
        const std::string type = req.get_param_value("type");
        // Anything but "m3u8" gives transport stream addresses. Likewise only type=m3u leaves the
        // attributes out; a missing type gives the full form.
        const std::string output = req.get_param_value("output") == "m3u8" ? "m3u8" : "ts";
        respond("playlist",
                Answer{200, "audio/x-mpegurl",
                       share(m3u::panelPlaylist(catalogue, base, options.username, options.password,
                                                type != "m3u", output))},
                res);
    });
    server.Get("/playlist.m3u", [this](const httplib::Request&, httplib::Response& res) {
        respond("playlist",
                Answer{200, "audio/x-mpegurl",
                       share(m3u::standalonePlaylist(catalogue, base, options.username, options.password))},
                res);
    });
    // Here the gzip data is the file itself, as its name says, so no Content-Encoding is set and
    // the client receives it packed.
    server.Get("/epg.xml.gz", [this](const httplib::Request&, httplib::Response& res) {
        respond("epg",
                Answer{200, "application/gzip",
                       share(xmltv::gzip(xmltv::document(catalogue, std::time(nullptr), options.guideDays)))},
                res);
    });

    // The brackets around "default" belong to the address and are escaped; the two open groups are
    // the project and the document.
    server.Get(R"(/v1/projects/([^/]+)/databases/\(default\)/documents/player_orv_config/([^/]+))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   respond("config", configAnswer(req), res);
               });

    // Streams and subtitle files.
    auto mediaRoute = [this](const char* pattern, DemoMedia::Kind kind, bool checkCredentials) {
        server.Get(pattern,
                   [this, kind, checkCredentials](const httplib::Request& req, httplib::Response& res) {
                       std::string user, pass, id, ext;
                       // The group numbers depend on the pattern: with credentials the id is group
                       // 3 and the extension group 4, without them they are 1 and 2. A pattern
                       // given to mediaRoute has to keep to this order.
                       if (checkCredentials) {
                           user = req.matches[1];
                           pass = req.matches[2];
                           id = req.matches[3];
                           ext = req.matches[4];
                       } else {
                           id = req.matches[1];
                           ext = req.matches[2];
                       }
                       if (checkCredentials && !credentialsMatch(user, pass)) {
                           sendBody(res, 403, "text/html; charset=UTF-8", share(errorPage(403)));
                           return;
                       }
                       serveMedia(kind, toInteger(id, -1), ext, req, res);
                   });
    };
    // Live addresses take just these two extensions, while the patterns below accept any word and
    // serveMedia() treats all but "mkv" as MP4.
    mediaRoute(R"(/live/([^/]+)/([^/]+)/(\d+)\.(ts|m3u8))", DemoMedia::Kind::Live, true);
    mediaRoute(R"(/movie/([^/]+)/([^/]+)/(\d+)\.(\w+))", DemoMedia::Kind::Movie, true);
    mediaRoute(R"(/series/([^/]+)/([^/]+)/(\d+)\.(\w+))", DemoMedia::Kind::Episode, true);
    mediaRoute(R"(/direct/(\d+)\.(\w+))", DemoMedia::Kind::Episode, false);

    // HLS segments of the live playlist.
    server.Get(R"(/hls/([^/]+)/([^/]+)/(\d+)/(seg\d+\.ts))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   if (!credentialsMatch(req.matches[1], req.matches[2])) {
                       sendBody(res, 403, "text/html; charset=UTF-8", share(errorPage(403)));
                       return;
                   }
                   const ChannelRecord* ch = catalogue.findChannel(toInteger(req.matches[3], -1));
                   auto media = currentMedia();
                   // An unknown channel, media not made yet and a name without a segment all end
                   // as null, and so in the same 404.
                   SharedText data = (ch && media) ? media->hlsSegment(req.matches[4]) : nullptr;
                   if (!data) {
                       sendBody(res, 404, "text/html; charset=UTF-8", share(errorPage(404)));
                       return;
                   }
                   respond("stream", Answer{0, "video/mp2t", data}, res);
               });

    // Icons: public, as panels serve them (often from another host).
    server.Get(R"(/images/(live|movie|series)/(\d+)\.(png|jpg))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   auto media = currentMedia();
                   if (!media) {
                       sendBody(res, 404, "text/html; charset=UTF-8", share(errorPage(404)));
                       return;
                   }
                   // The catalogue is not asked: any number gets a picture, picked by remainder,
                   // and one too large to read counts as 0.
                   const long long id = toInteger(req.matches[2], 0);
                   // The kind of record decides the picture and its type, not the extension in the
                   // address.
                   if (req.matches[1] == "live")
                       sendBody(res, 200, "image/png", media->logo(id));
                   else
                       sendBody(res, 200, "image/jpeg", media->poster(id));
               });

    server.Get("/streaming/timeshift.php", [this](const httplib::Request& req, httplib::Response& res) {
        if (!credentialsMatch(req.get_param_value("username"), req.get_param_value("password"))) {
            sendBody(res, 403, "text/html; charset=UTF-8", share(errorPage(403)));
            return;
        }
        const ChannelRecord* ch = catalogue.findChannel(toInteger(req.get_param_value("stream"), -1));
        // Only channels with an archive have a timeshift. The start must be there, but its value
        // is not read.
        if (!ch || !ch->tvArchive || req.get_param_value("start").empty()) {
            sendBody(res, 404, "text/html; charset=UTF-8", share(errorPage(404)));
            return;
        }
        serveMedia(DemoMedia::Kind::Timeshift, ch->streamId, "ts", req, res);
    });

    server.Get(R"(/subtitles/(movie|series)/(\d+)/(\w+)\.(srt|vtt))", [this](const httplib::Request& req,
                                                                             httplib::Response& res) {
        const bool movie = req.matches[1] == "movie";
        const long long id = toInteger(req.matches[2], -1);
        const std::string path = req.path;
        bool listed = false;
        // Compares the full request path with the paths the catalogue lists for this record, so a
        // well-formed address that no list names gets 404. A film has two lists, and a match in
        // either is enough.
        auto scan = [&](const std::vector<SubtitleRecord>& subs) {
            for (const auto& s : subs)
                listed = listed || s.path == path;
        };
        if (movie) {
            if (const MovieRecord* m = catalogue.findMovie(id)) {
                scan(m->infoSubtitles);
                scan(m->movieDataSubtitles);
            }
        } else if (const SeriesRecord* s = catalogue.findSeries(id)) {
            scan(s->subtitles);
        }
        if (!listed) {
            sendBody(res, 404, "text/html; charset=UTF-8", share(errorPage(404)));
            return;
        }
        const bool vtt = req.matches[4] == "vtt";
        // The last part of the name is first tried as one of the special files, which bring their
        // own type whatever the extension. Otherwise it is taken as a language code.
        if (const auto awkward = DemoMedia::awkwardSubtitle(req.matches[3])) {
            respond("subtitle", Answer{200, awkward->contentType, share(awkward->body)}, res);
            return;
        }
        respond("subtitle",
                Answer{200, vtt ? "text/vtt; charset=utf-8" : "application/x-subrip; charset=utf-8",
                       share(DemoMedia::subtitleText(vtt, req.matches[3]))},
                res);
    });
}

// ---------------------------------------------------------------------------------------------
PanelServer::PanelServer(PanelOptions options) : _impl(std::make_unique<Impl>(std::move(options))) {
    // The order below matters. The routes must exist before requests are accepted, the port must
    // be bound before `base` can be written, and defaultConfig() puts `base` into its addresses.
    Impl& d = *_impl;
    // Players and the client keep several connections open at once; the default pool is small.
    d.server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // A connection kept open holds one of the pool's threads even when idle, so it is let go after
    // two seconds.
    d.server.set_keep_alive_timeout(2);
    d.server.set_keep_alive_max_count(1000);
    d.routes();
    if (d.options.port == 0) {
        d.port = d.server.bind_to_any_port("127.0.0.1");
    } else {
        // Brings the yes or no of this call to the form of the other one: the port, or -1 on
        // failure.
        d.port = d.server.bind_to_port("127.0.0.1", d.options.port) ? d.options.port : -1;
    }
    if (d.port <= 0)
        throw std::runtime_error("the panel server could not listen on 127.0.0.1");
    d.base = "http://127.0.0.1:" + std::to_string(d.port);
    d.config = defaultConfig();
    // Makes the files, or waits for them, inside the constructor, so an ffmpeg failure reaches the
    // caller as an exception. Keep this before the accept thread starts: an exception that
    // destroyed a running, unjoined std::thread would end the program.
    if (!d.options.mediaDir.empty() && !d.options.mediaInBackground)
        d.mediaSlot->media = std::make_shared<const DemoMedia>(d.options.mediaDir);
    // The flag is shared with the thread: it is written after this constructor may have returned.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // `d` refers to the Impl on the heap, not to this object, and the destructor joins the thread
    // before the Impl goes.
    d.thread = std::thread([&d, ended] {
        d.server.listen_after_bind();
        *ended = true;
    });
    // stop() does nothing until the accept loop runs, so a server destroyed right after being
    // made would otherwise wait in accept() forever.
    while (!d.server.is_running() && !*ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!d.options.mediaDir.empty() && d.options.mediaInBackground) {
        // Takes only the slot and the folder name, both as copies. The thread is detached and may
        // outlive the server, so it must not touch the Impl.
        std::thread([slot = d.mediaSlot, dir = d.options.mediaDir] {
            try {
                // Made before the lock is taken; otherwise each request for a stream would hang
                // for as long as ffmpeg runs.
                auto made = std::make_shared<const DemoMedia>(dir);
                std::lock_guard lock(slot->mutex);
                slot->media = std::move(made);
            } catch (const std::exception& e) {
                std::lock_guard lock(slot->mutex);
                slot->failure = e.what();
            }
        }).detach();
    }
}

PanelServer::~PanelServer() {
    {
        // Set under the mutex so that a handler about to wait in waitFor() cannot miss it between
        // its test and its sleep.
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
    }
    _impl->stopped.notify_all();
    // Comes after the wake-up above: the accept loop returns only when running handlers have
    // ended, so one still in a long delay would hold up the join below.
    _impl->server.stop();
    if (_impl->thread.joinable())
        _impl->thread.join();
}

int PanelServer::port() const {
    return _impl->port;
}
std::string PanelServer::baseUrl() const {
    return _impl->base;
}
const PanelOptions& PanelServer::options() const {
    return _impl->options;
}
const Catalogue& PanelServer::catalogue() const {
    return _impl->catalogue;
}
// An empty path stands for no address and stays empty instead of turning into the bare base
// address.
std::string PanelServer::absolute(const std::string& path) const {
    return path.empty() ? path : _impl->base + path;
}

// Replaces an earlier fault for the same target. The name is not checked, so one that no route
// uses has no effect.
void PanelServer::setFault(const std::string& target, PanelFault fault) {
    std::lock_guard lock(_impl->mutex);
    _impl->faults[target] = fault;
}

void PanelServer::setGuideCompression(PanelOptions::GuideCompression compression) {
    std::lock_guard lock(_impl->mutex);
    _impl->options.guideCompression = compression;
}

void PanelServer::clearFaults() {
    std::lock_guard lock(_impl->mutex);
    _impl->faults.clear();
}

// One entry for each logged request, in order of arrival and with repeats. An empty prefix matches
// them all, and a path shorter than the prefix does not match.
std::vector<std::string> PanelServer::seenUserAgents(const std::string& pathPrefix) const {
    std::lock_guard lock(_impl->mutex);
    std::vector<std::string> out;
    for (const auto& [path, agent] : _impl->requests)
        if (path.compare(0, pathPrefix.size(), pathPrefix) == 0)
            out.push_back(agent);
    return out;
}

std::vector<std::string> PanelServer::seenRequests() const {
    std::lock_guard lock(_impl->mutex);
    std::vector<std::string> out;
    for (const auto& entry : _impl->requests)
        out.push_back(entry.first);
    return out;
}

std::string PanelServer::configBaseUrl() const {
    return _impl->base + "/v1";
}

// Must stay in step with the pattern of the configuration route and with the key test in
// configAnswer().
std::string PanelServer::configDocumentUrl() const {
    return configBaseUrl() + "/projects/" + configProject +
           "/databases/(default)/documents/player_orv_config/android?key=" + _impl->options.configApiKey;
}

// Sets only what the demo needs and leaves the other fields at the defaults of their types. It
// takes no lock, as it reads just `base`, which no longer changes.
DemoConfig PanelServer::defaultConfig() const {
    DemoConfig c;
    DemoPortal portal;
    portal.name = "Orv Demo";
    portal.address = _impl->base;
    portal.catchup = true;
    c.portals = {portal};
    c.primaryColor = "#4C1D95";
    c.accentColor = "#F59E0B";
    c.backgroundColor = "#0B1020";
    c.apkDownloadUrl = _impl->base + "/downloads/orv-player.apk";
    c.webAppUrl = _impl->base + "/web/";
    c.windowsDownloadUrl = _impl->base + "/downloads/orv-player-setup.exe";
    c.android.latestVersion = "1.2.0";
    c.web.latestVersion = "1.1.0";
    c.windows.latestVersion = "1.0.0";
    c.windows.updateMessage = "Uma nova versão está disponível.";
    return c;
}

DemoConfig PanelServer::config() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->config;
}

// A raw document set earlier would hide the new configuration, so it is dropped here.
void PanelServer::setConfig(DemoConfig config) {
    std::lock_guard lock(_impl->mutex);
    _impl->config = std::move(config);
    _impl->rawConfig.reset();
}

// `change` runs with the mutex held, so no answer sees a half-made edit. It must not call methods
// of this server that take the same lock, such as config() or setFault(), or it would wait for
// itself.
void PanelServer::updateConfig(const std::function<void(DemoConfig&)>& change) {
    std::lock_guard lock(_impl->mutex);
    change(_impl->config);
    _impl->rawConfig.reset();
}

// The text is sent as given and is not parsed, so a test can pass broken JSON too. `config` stays
// underneath and is not lost.
void PanelServer::setConfigDocumentJson(std::string json) {
    std::lock_guard lock(_impl->mutex);
    _impl->rawConfig = std::move(json);
}

void PanelServer::resetConfig() {
    DemoConfig fresh = defaultConfig();
    std::lock_guard lock(_impl->mutex);
    _impl->config = std::move(fresh);
    _impl->rawConfig.reset();
}

// Firestore's REST form wraps each value in an object that names its type: true becomes
// {"booleanValue":true}, and a group of fields becomes {"mapValue":{"fields":{...}}}. The small
// functions below do this wrapping.
std::string PanelServer::configDocumentJson(const DemoConfig& c) {
    using J = nlohmann::ordered_json;
    auto str = [](const std::string& v) { return J{{"stringValue", v}}; };
    auto flag = [](bool v) { return J{{"booleanValue", v}}; };
    auto map = [](J fields) { return J{{"mapValue", J{{"fields", std::move(fields)}}}}; };
    auto platform = [&](const DemoPlatformVersion& v) {
        return map(J{{"latestVersion", str(v.latestVersion)},
                     {"forceUpdate", flag(v.forceUpdate)},
                     {"updateMessage", str(v.updateMessage)}});
    };
    // Created as an array from the start, so that a configuration without portals gives [] and not
    // null.
    J portals = J::array();
    for (const auto& p : c.portals) {
        J features{{"liveTV", flag(p.liveTV)},
                   {"vodMovies", flag(p.vodMovies)},
                   {"series", flag(p.series)},
                   {"catchup", flag(p.catchup)},
                   {"radio", flag(p.radio)}};
        portals.push_back(map(J{{"name", str(p.name)},
                                {"address", str(p.address)},
                                {"enabled", flag(p.enabled)},
                                {"features", map(std::move(features))}}));
    }
    J fields;
    // A list needs two layers of its own, "arrayValue" and then "values", with each portal inside
    // as a map.
    fields["portals"] = J{{"arrayValue", J{{"values", std::move(portals)}}}};
    fields["defaultStreamType"] = str(c.defaultStreamType);
    fields["showExpiration"] = flag(c.showExpiration);
    fields["showSettingsButton"] = flag(c.showSettingsButton);
    fields["apkDownloadUrl"] = str(c.apkDownloadUrl);
    fields["webAppUrl"] = str(c.webAppUrl);
    fields["windowsDownloadUrl"] = str(c.windowsDownloadUrl);
    fields["theme"] = map(J{{"primaryColor", str(c.primaryColor)},
                            {"accentColor", str(c.accentColor)},
                            {"backgroundColor", str(c.backgroundColor)},
                            {"backgroundImageUrl", str(c.backgroundImageUrl)},
                            {"containerOpacity", J{{"doubleValue", c.containerOpacity}}},
                            {"themeMode", str(c.themeMode)}});
    fields["appVersions"] =
        map(J{{"android", platform(c.android)}, {"web", platform(c.web)}, {"windows", platform(c.windows)}});
    J doc;
    doc["name"] =
        std::string("projects/") + configProject + "/databases/(default)/documents/player_orv_config/android";
    doc["fields"] = std::move(fields);
    // Both times are fixed, so equal configurations give the same text on each request.
    doc["createTime"] = "2024-01-15T10:00:00.000000Z";
    doc["updateTime"] = "2024-06-01T12:30:00.000000Z";
    return doc.dump();
}

// False without a media folder, while the files are being made and after a failure; mediaFailure()
// tells the last case from the others.
bool PanelServer::mediaReady() const {
    auto media = _impl->currentMedia();
    return media && media->ready();
}

// Uses the slot's own lock, as the background thread writes this text. It stays empty unless
// making the files in the background failed.
std::string PanelServer::mediaFailure() const {
    std::lock_guard lock(_impl->mediaSlot->mutex);
    return _impl->mediaSlot->failure;
}
