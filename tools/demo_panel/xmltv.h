#pragma once

// The panel's full guide as XMLTV (xmltv.php), consistent with the catalogue: the channels' guide
// ids, the same schedule as the short guide, and channels without a guide id listed under an id
// of their own with their name, so that clients must map them by name.

#include "catalogue.h"

#include <functional>
#include <string>
#include <string_view>

namespace xmltv {

// Every channel's programmes from midnight UTC of yesterday for `days` days after today's start.
// The text is handed to `out` piece by piece, so a guide of any size can be written to a file.
void write(const Catalogue& catalogue, long long now, int days,
           const std::function<void(std::string_view)>& out);
std::string document(const Catalogue& catalogue, long long now, int days);

// The id under which a channel appears in the guide.
std::string channelId(const ChannelRecord& channel);

// `text` as one gzip member.
std::string gzip(std::string_view text);

} // namespace xmltv
