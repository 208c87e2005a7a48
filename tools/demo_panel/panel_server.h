#pragma once

// A real Xtream-style panel on 127.0.0.1 for tests, the demo and the benchmarks: player_api.php
// with a generated catalogue, the remote configuration document, streams and subtitle files, the
// catalogue as playlists (get.php, and a standalone playlist.m3u with its guide at epg.xml.gz),
// and faults injected on request.

#include "catalogue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PanelOptions {
    std::string username = "demo", password = "demo";
    std::uint64_t seed = 1;
    int channels = 300, movies = 600, series = 120; // catalogue sizes
    std::vector<int> leadingLiveCategorySizes;      // see CatalogueOptions
    int port = 0;                                   // 0 = ephemeral; always binds 127.0.0.1
    std::string mediaDir;                           // cache folder for generated streams; empty = none served
    // Make missing streams after the server is up instead of before the constructor returns;
    // stream requests meanwhile get 503.
    bool mediaInBackground = false;
    // Key that the configuration document requires in its "key" query parameter, as the document
    // service does; empty accepts any.
    std::string configApiKey = "demo";
    int guideDays = 3; // days of full guide (xmltv.php) after today's start, plus yesterday
    // How xmltv.php is sent: plain, gzip announced by Content-Encoding, or a gzip body without it.
    enum class GuideCompression { None, ContentEncoding, RawGzip } guideCompression = GuideCompression::None;
};

struct PanelFault {   // injected on the next matching requests until cleared
    int status = 200; // any status to answer with
    int delayMs = 0;  // wait before answering
    // What is sent instead of the normal body (with `status`):
    //  Normal           the normal body; for a status other than 200 an HTML error page (the
    //                   document service's JSON error for "config")
    //  NotJson          an HTML page under "text/html; charset=UTF-8"
    //  Truncated        the first half of the normal body, complete as far as HTTP goes
    //  Latin1NoCharset  the normal body in ISO-8859-1 under "text/html" ("text/plain" for subtitle
    //                   files), no charset; characters Latin-1 lacks are JSON \u escapes, so a
    //                   client that decodes Latin-1 reads the same data
    //  InvalidUtf8Json  the normal body with the bytes FF FE inside its first string, under a
    //                   UTF-8 type
    //  WrongTopLevel    an object where an array belongs and the reverse (a JSON text for
    //                   get_short_epg)
    //  WrongElementType a number among the objects of a list; for "login" a text "user_info";
    //                   for get_series_info episodes that are not objects; for get_short_epg an
    //                   entry that is a text; for "config" a portal that is not a map
    //  Huge50MB         a valid answer of more than 50 MB (the normal one padded with records)
    //  CloseMidBody     the whole length announced, half the body sent, then the connection closed
    enum class Body {
        Normal,
        NotJson,
        Truncated,
        Latin1NoCharset,
        InvalidUtf8Json,
        WrongTopLevel,
        WrongElementType,
        Huge50MB,
        CloseMidBody
    } body = Body::Normal;
};

// The configuration document's content, in the client's terms. The server writes it in the
// document service's typed-value shape.
struct DemoPortal {
    std::string name;
    std::string address;
    bool enabled = true;
    bool liveTV = true, vodMovies = true, series = true, catchup = false, radio = false;
};
struct DemoPlatformVersion {
    std::string latestVersion = "1.0.0";
    bool forceUpdate = false;
    std::string updateMessage;
};
struct DemoConfig {
    std::vector<DemoPortal> portals;
    std::string defaultStreamType = "ts";
    bool showExpiration = true, showSettingsButton = true;
    std::string apkDownloadUrl, webAppUrl, windowsDownloadUrl;
    std::string primaryColor = "#1E40AF", accentColor = "#3B82F6", backgroundColor = "#0A0E14";
    std::string backgroundImageUrl;
    double containerOpacity = 0.1;
    std::string themeMode = "dark";
    DemoPlatformVersion android, web, windows;
};

class PanelServer {
public:
    explicit PanelServer(PanelOptions options = {}); // starts listening (own thread) before returning
    ~PanelServer();                                  // stops
    PanelServer(const PanelServer&) = delete;
    PanelServer& operator=(const PanelServer&) = delete;

    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:<port>"
    const PanelOptions& options() const;

    // What a fault applies to: "login" (player_api.php without action), an action name such as
    // "get_live_streams", "get_series_info", "get_short_epg", "get_vod_info", "xmltv" (the full
    // guide, xmltv.php), "playlist" (get.php and playlist.m3u), "epg" (epg.xml.gz), "config" (the
    // configuration document), "subtitle" (subtitle files), "stream" (media).
    void setFault(const std::string& target, PanelFault fault);
    void clearFaults();
    void setGuideCompression(PanelOptions::GuideCompression compression);

    // User-Agent headers of the requests whose path starts with `pathPrefix`, in arrival order
    // ("" for a request without one).
    std::vector<std::string> seenUserAgents(const std::string& pathPrefix) const;
    // Paths (with query) of every request so far, in arrival order.
    std::vector<std::string> seenRequests() const;

    const Catalogue& catalogue() const;
    // Full address of something the catalogue names by path (icons, subtitle files, direct sources).
    std::string absolute(const std::string& path) const;

    // --- The configuration document ---------------------------------------------------------
    std::string configDocumentUrl() const; // full address, with the "key" parameter
    std::string configBaseUrl() const;     // "http://127.0.0.1:<port>/v1"
    static constexpr const char* configProject = "demo";
    // The document served when nothing is overridden: one portal at this server, demo theme
    // colours, download addresses on this server and version data.
    DemoConfig defaultConfig() const;
    DemoConfig config() const;         // what is served now (when no raw override is set)
    void setConfig(DemoConfig config); // serve this content
    void updateConfig(const std::function<void(DemoConfig&)>& change);
    void setConfigDocumentJson(std::string json); // serve this exact body instead
    void resetConfig();                           // back to defaultConfig(), raw override dropped
    // The typed-value document for a content (what the server sends for it).
    static std::string configDocumentJson(const DemoConfig& config);

    // --- Media ------------------------------------------------------------------------------
    // Served when mediaDir is set: /live/U/P/ID.ts and .m3u8 (its segments under /hls/U/P/ID/),
    // /movie/U/P/ID.EXT, /series/U/P/ID.EXT, /direct/ID.EXT (episodes' direct sources, no
    // credentials), /streaming/timeshift.php for archived channels, /images/... for icons.
    // Unknown ids answer 404, wrong credentials 403. Subtitle files (/subtitles/...) are served
    // with or without mediaDir. Every test program of a build may share demoMediaCache().
    // True when the streams are loaded from mediaDir (made on start when missing).
    bool mediaReady() const;
    std::string mediaFailure() const; // why making them in the background failed, "" otherwise

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
