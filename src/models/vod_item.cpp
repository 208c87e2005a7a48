/*
 * Builds a movie from one panel JSON object, passing mp4 as the fallback for its container
 * extension.
 */
#include "models/vod_item.h"

#include "core/panel_json.h"

VodItem VodItem::fromJson(panel_json::Object json) {
    using namespace panel_json;
    return VodItem(integer(json, "stream_id"), text(json, "name"), text(json, "stream_icon"),
                   text(json, "container_extension", "mp4"), optionalText(json, "rating"));
}
