#pragma once

#include "core/panel_json_types.h"

#include <string>

// An external subtitle file that the panel lists for a movie or series.
class SubtitleTrack {
public:
    SubtitleTrack() = default;
    SubtitleTrack(std::string language, std::string url)
        : _language(std::move(language)), _url(std::move(url)) {}

    const std::string& language() const { return _language; }
    const std::string& url() const { return _url; }

    static SubtitleTrack fromJson(panel_json::Object json);

    bool operator==(const SubtitleTrack&) const = default;

private:
    std::string _language = "Unknown";
    std::string _url;
};
