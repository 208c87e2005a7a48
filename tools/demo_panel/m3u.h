#pragma once

// The catalogue as M3U playlists: the panel's own list (get.php, the form panels give their
// users, with the credentials in every address) and a standalone list of live channels whose
// header names the panel's guide and whose addresses are relative to the list.

#include "catalogue.h"

#include <string>

namespace m3u {

// get.php?username=U&password=P&type=m3u_plus (`plus`: with tvg-* and group-title attributes;
// type=m3u gives names only). Live channels as `liveExtension` ("ts" or "m3u8"), then films, then
// every series episode.
std::string panelPlaylist(const Catalogue& catalogue, const std::string& base, const std::string& username,
                          const std::string& password, bool plus, const std::string& liveExtension);

// /playlist.m3u: the live channels, their guide at `base`/epg.xml.gz, catch-up through the panel's
// timeshift address for the channels with an archive.
std::string standalonePlaylist(const Catalogue& catalogue, const std::string& base,
                               const std::string& username, const std::string& password);

} // namespace m3u
