#pragma once

// Archive addresses of past programmes on playlist channels, by the channel's catch-up mode:
//   default    the catch-up source with its placeholders filled
//   append     the live address followed by the filled source
//   shift      the live address with utc={utc}&lutc={lutc} added to its query
//   flussonic  (or fs) the live address's last segment made an archive request
//   xc         the live address of a panel's stream turned into its timeshift address
// Times are epoch seconds, UTC.

#include "services/playlist/m3u_reader.h"

#include <cstdint>
#include <string>
#include <string_view>

// The address of the programme from `start` to `end` on `entry`, `now` being the present.
// Throws PlaylistException: "No catch-up for this channel", "Outside the archive (N days)", or a
// text naming why the address cannot be built (unknown mode, no source, a live address of
// another form than the mode needs).
std::string catchupAddress(const PlaylistEntry& entry, std::int64_t start, std::int64_t end,
                           std::int64_t now);

// `pattern` with every placeholder it names filled; unknown placeholders stay as written.
std::string fillCatchupPlaceholders(std::string_view pattern, std::int64_t start, std::int64_t end,
                                    std::int64_t now);
