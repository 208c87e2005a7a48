#include "models/channel.h"

#include "core/panel_json.h"

LiveChannel LiveChannel::fromJson(panel_json::Object json) {
    using namespace panel_json;
    // Only the text "1" (or the number 1) marks an archive; true, 1.0 and anything else do not.
    const bool archive = text(json, "tv_archive", "0") == "1";
    return LiveChannel(integer(json, "stream_id"), text(json, "name"), text(json, "stream_icon"),
                       integer(json, "num"), archive, text(json, "epg_channel_id"));
}
