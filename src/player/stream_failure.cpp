/*
 * Turns a log line into a short message for the viewer by matching fixed phrases. The module
 * prefix is checked first, then the protocol at the start of the line selects which phrases count.
 * Checks run from certificate trouble through HTTP status to connection failures, and the first
 * match decides the message.
 */
#include "player/stream_failure.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

bool contains(std::string_view text, std::string_view part) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes, hence the cast.
    const auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

} // namespace

std::optional<std::string> streamFailureCause(std::string_view prefix, std::string_view line) {
    if (prefix != "ffmpeg" && prefix != "stream")
        return std::nullopt;
    // "tls: Peer certificate failed verification", "tls: ... certificate verify failed", ...
    if (startsWith(line, "tls:") && (contains(line, "certificate") || contains(line, "verif")))
        return std::string("The stream's certificate could not be verified");
    // "http: HTTP error 404 Not Found"
    if (constexpr std::string_view marker = "HTTP error ";
        startsWith(line, "http:") && contains(line, marker)) {
        const auto at = line.find(marker) + marker.size();
        std::string status;
        // Takes up to three digits after the marker: "HTTP error 503 Service" gives "503". With
        // fewer than three, no status is reported and the line goes on to the connection checks
        // below.
        for (size_t i = at;
             i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && status.size() < 3; ++i)
            status += line[i];
        if (status.size() == 3) {
            if (status == "404")
                return std::string("The channel's stream was not found (404)");
            return "The server refused the stream (HTTP " + status + ")";
        }
    }
    // "tcp: Connection to tcp://host:port failed: Connection refused", a time-out, no route, a
    // name that does not resolve.
    if (startsWith(line, "tcp:") || startsWith(line, "http:")) {
        // Compared without regard to case, so "Connection timed out" and "Timed Out" both match
        // "timed out".
        static constexpr std::array causes{"Connection refused",     "timed out",         "No route to host",
                                           "Network is unreachable", "Failed to resolve", "Connection reset"};
        for (const char* cause : causes)
            if (contains(line, cause))
                return std::string("The server did not answer");
    }
    return std::nullopt;
}
