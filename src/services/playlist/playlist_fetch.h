#pragma once

// Reading a playlist from where it lives: a local file or an http(s) address, streamed into the
// reader as the bytes arrive.

#include "services/playlist/m3u_reader.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <string>

class HttpClient;

// True for an address the playlist is downloaded from (http or https, any case).
bool isPlaylistWebAddress(const std::string& source);

// The byte limit of the settings (the panel answer limit, ConfigSettings::panelAnswerLimitMb).
std::uint64_t configuredPlaylistByteLimit();

// Reads the file at `path`. Throws PlaylistException when it cannot be read, passes `maxBytes`,
// or holds no entries.
Playlist readPlaylistFile(const std::string& path, std::uint64_t maxBytes = configuredPlaylistByteLimit());

// Downloads and reads `address` through `client` (its trust policy and pin apply; redirects are
// followed, relative entries resolve against the final address). Throws PlaylistException for
// an answer other than 2xx ("The playlist address answered HTTP 404") or a list without entries,
// and the client's failures (network errors, time-outs, too large, cut short) as they are; no
// text names the address.
QCoro::Task<Playlist> downloadPlaylist(HttpClient& client, std::string address,
                                       std::uint64_t maxBytes = configuredPlaylistByteLimit(),
                                       std::chrono::milliseconds idleLimit = std::chrono::seconds(60));
