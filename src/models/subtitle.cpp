#include "models/subtitle.h"

SubtitleTrack SubtitleTrack::fromJson(panel_json::Object json) {
    return SubtitleTrack(panel_json::text(json, "language", "Unknown"), panel_json::text(json, "url"));
}
