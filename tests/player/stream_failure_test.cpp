// The cause of a failed opening, read from the engine's log lines (as libmpv 0.35 with FFmpeg 5.1
// writes them).
#include "player/stream_failure.h"

#include <gtest/gtest.h>

// Each row passes a log prefix and a line to streamFailureCause and expects the text shown to the
// user, or no value when the line names no cause.
TEST(StreamFailure, LogLinesNameTheCause) {
    const std::optional<std::string> none;
    const std::string noAnswer = "The server did not answer";
    const std::string notFound = "The channel's stream was not found (404)";
    const std::string certificate = "The stream's certificate could not be verified";
    struct Case {
        const char* prefix;
        const char* line;
        // An empty optional means no cause was recognised, which differs from a cause with empty
        // text.
        std::optional<std::string> cause;
    };
    // A 404 has its own message whatever words follow the number, while 403 and 503 share one
    // message with the status filled in. An HTTP error without a number gives nothing. The prefix
    // counts as much as the text: "Connection refused" is a cause under ffmpeg but not under
    // cplayer or ffmpeg/demuxer.
    const Case cases[] = {
        {"ffmpeg", "http: HTTP error 404 Not Found", notFound},
        {"ffmpeg", "http: HTTP error 404 File not found", notFound},
        {"ffmpeg", "http: HTTP error 403 Forbidden", "The server refused the stream (HTTP 403)"},
        {"ffmpeg", "http: HTTP error 503 Service Unavailable", "The server refused the stream (HTTP 503)"},
        {"ffmpeg", "tcp: Connection to tcp://127.0.0.1:18779 failed: Connection refused", noAnswer},
        {"ffmpeg", "tcp: Connection to tcp://10.0.0.1:80 failed: Connection timed out", noAnswer},
        {"ffmpeg", "tcp: Connection to tcp://10.0.0.1:80 failed: No route to host", noAnswer},
        {"ffmpeg", "tcp: Failed to resolve hostname panel.invalid: Name or service not known", noAnswer},
        {"ffmpeg", "tls: Peer certificate failed verification", certificate},
        {"ffmpeg", "tls: error:0A000086:SSL routines::certificate verify failed", certificate},
        // Lines that say nothing about a failure, or come from elsewhere.
        {"ffmpeg", "tcp: Starting connection attempt to 127.0.0.1 port 80", none},
        {"ffmpeg", "http: HTTP error", none},
        {"ffmpeg", "Opening http://127.0.0.1/live/u/p/1.ts", none},
        {"cplayer", "tcp: Connection refused", none},
        {"ffmpeg/demuxer", "mpegts: Connection refused", none},
        {"ffmpeg", "", none},
    };
    // The prefix and line are printed on a mismatch, as the rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(streamFailureCause(c.prefix, c.line), c.cause) << c.prefix << ": " << c.line;
}
