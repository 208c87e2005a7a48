#pragma once

#include <optional>
#include <string>
#include <string_view>

// Why a stream could not be opened, read from one of the engine's log lines (its prefix names the
// module: "ffmpeg" for the network readers). Only the cause is kept, never the line: lines name
// addresses. Nothing for lines that say nothing about a failure.
//  - the server refused or never answered the connection: "The server did not answer"
//  - an HTTP error status: "The channel's stream was not found (404)" for 404, otherwise
//    "The server refused the stream (HTTP <status>)"
//  - the TLS layer could not verify the peer: "The stream's certificate could not be verified"
std::optional<std::string> streamFailureCause(std::string_view prefix, std::string_view line);
