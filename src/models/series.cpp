/*
 * Builds series and episodes from panel JSON, one field at a time through the panel_json readers.
 */
#include "models/series.h"

#include "core/panel_json.h"

Series Series::fromJson(panel_json::Object json) {
    using namespace panel_json;
    return Series(integer(json, "series_id"), text(json, "name"), text(json, "cover"),
                  optionalText(json, "plot"), optionalText(json, "rating"));
}

Episode Episode::fromJson(panel_json::Object json) {
    using namespace panel_json;
    // The arguments follow the constructor's order; the three leading integers could be swapped
    // without a compile error.
    return Episode(integer(json, "id"), integer(json, "episode_num"), integer(json, "season"),
                   text(json, "title"), text(json, "container_extension", "mp4"),
                   optionalText(json, "direct_source"));
}
