#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

class HttpClient;

// One timed line of an external subtitle file. Cues keep the order of their file and are not
// checked for consistency: they may overlap, and one that ends before it starts never shows.
struct SubtitleCue {
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};
    std::string text; // UTF-8, lines separated by "\n", markup tags removed

    bool covers(std::chrono::milliseconds position) const { return start <= position && position <= end; }
    bool operator==(const SubtitleCue&) const = default;
};

// SubRip: blocks of counter, timing line and text. Blocks of another shape are skipped one by one.
std::vector<SubtitleCue> parseSrt(const std::string& content);
// WebVTT: the header and blocks without a timing line drop out; cue settings are ignored.
std::vector<SubtitleCue> parseVtt(const std::string& content);

// "HH:MM:SS,mmm" (a "." before the milliseconds is accepted too); nothing when invalid.
std::optional<std::chrono::milliseconds> _parseSrtTime(const std::string& text);
// "HH:MM:SS.mmm" or "MM:SS.mmm"; nothing when invalid.
std::optional<std::chrono::milliseconds> _parseVttTime(const std::string& text);

// SubRip or WebVTT, by the file's address (".vtt") or by its first word ("WEBVTT").
std::vector<SubtitleCue> parseSubtitleFile(const std::string& url, const std::string& content);

// The text of the first cue in list order that covers the position, "" when none does.
std::string subtitleTextAt(const std::vector<SubtitleCue>& cues, std::chrono::milliseconds position);

// Downloads a subtitle file and parses it. Throws when the address is not an http(s) address, the
// server is unreachable, the status is not 200, or the bytes are not valid in the charset that the
// answer declares (Latin-1 when it declares none).
QCoro::Task<std::vector<SubtitleCue>> downloadSubtitleCues(HttpClient& http, std::string url);
