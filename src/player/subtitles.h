#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include <QCoro/QCoroTask>

class HttpClient;
struct HttpResponse;

// One timed line of an external subtitle file. Cues keep the order of their file and are not
// checked for consistency: they may overlap, and one that ends before it starts never shows.
struct SubtitleCue {
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};
    std::string text; // UTF-8, lines separated by "\n", markup tags removed, entities decoded
    bool top = false; // the file places the cue at the top of the picture ({\an8}, line:0)

    bool covers(std::chrono::milliseconds position) const { return start <= position && position <= end; }
    bool operator==(const SubtitleCue&) const = default;
};

// The bytes of a subtitle file as UTF-8 text. A byte-order mark decides first (UTF-8, UTF-16 LE or
// BE), then the charset the Content-Type declares; without either, bytes that are valid UTF-8 are
// UTF-8 and anything else is Windows-1252 (which reads every Latin-1 file the same way). Throws
// OrvException when the bytes are not valid in the encoding that the mark or the header names.
std::string decodeSubtitleText(const QByteArray& body, const QByteArray& contentType);

// SubRip as players read it: counter lines optional, any line of white space (or none) ends a cue,
// a timing line (with coordinates after it or not) starts one, CR, LF and CRLF line ends, {\...}
// override tags removed ({\an7} to {\an9} put the cue at the top), <...> tags removed.
std::vector<SubtitleCue> parseSrt(const std::string& content);
// WebVTT by the cue-parsing rules of its format: header, NOTE, STYLE and REGION blocks drop out,
// cue identifiers and settings are read past, a timing line ends the cue before it, and the cue
// text loses its tags (ruby annotations are kept in parentheses).
std::vector<SubtitleCue> parseVtt(const std::string& content);

// "HH:MM:SS,mmm" (a "." before the milliseconds is accepted too); nothing when invalid.
std::optional<std::chrono::milliseconds> _parseSrtTime(const std::string& text);
// "HH:MM:SS.mmm" or "MM:SS.mmm"; nothing when invalid.
std::optional<std::chrono::milliseconds> _parseVttTime(const std::string& text);

// SubRip or WebVTT, by the file's address (".vtt") or by its first word ("WEBVTT").
std::vector<SubtitleCue> parseSubtitleFile(const std::string& url, const std::string& content);

// A downloaded or local subtitle file, decoded and parsed: the one way every reader of subtitle
// files (the player, orv-cli) turns bytes into cues. Throws when the bytes cannot be decoded.
std::vector<SubtitleCue> readSubtitleFile(const std::string& url, const QByteArray& body,
                                          const QByteArray& contentType);

// The first cue in list order that covers the position, nothing when none does.
const SubtitleCue* subtitleCueAt(const std::vector<SubtitleCue>& cues, std::chrono::milliseconds position);
// The text of that cue, "" when none does.
std::string subtitleTextAt(const std::vector<SubtitleCue>& cues, std::chrono::milliseconds position);

// Downloads a subtitle file as every reader of one does (the player, orv-cli): http(s) addresses
// only, at most answer_limits::subtitleFile bytes within 30 seconds, status 200. Throws otherwise
// (the server unreachable, the answer too large or too slow).
QCoro::Task<HttpResponse> downloadSubtitleFile(HttpClient& http, std::string url);

// Downloads a subtitle file with downloadSubtitleFile and reads it with readSubtitleFile. Throws
// when either fails.
QCoro::Task<std::vector<SubtitleCue>> downloadSubtitleCues(HttpClient& http, std::string url);
