/*
 * Reads one subtitle entry, labelling it "Unknown" without a language.
 */
#include "models/subtitle.h"

#include "core/panel_json.h"

SubtitleTrack SubtitleTrack::fromJson(panel_json::Object json) {
    return SubtitleTrack(panel_json::text(json, "language", "Unknown"), panel_json::text(json, "url"));
}
