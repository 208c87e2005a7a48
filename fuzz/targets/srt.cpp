// SubRip subtitle files, as bytes: decoding (byte-order marks, UTF-8 or Windows-1252) then
// the parser, the way the player reads a downloaded file. Every cue's text must be valid UTF-8.
#include "fuzz_support.h"

#include "player/subtitles.h"

#include <simdjson.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<SubtitleCue> cues;
    try {
        cues = readSubtitleFile("file.srt", fuzz::bytes(data, size), QByteArray());
    } catch (const OrvException&) {
        return 0; // a byte-order mark followed by bytes its encoding forbids
    }
    for (const auto& cue : cues)
        FUZZ_CHECK(simdjson::validate_utf8(cue.text.data(), cue.text.size()));
    if (!cues.empty())
        (void)subtitleTextAt(cues, cues.front().start);
    return 0;
}
