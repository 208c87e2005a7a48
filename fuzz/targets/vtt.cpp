// WebVTT subtitle files.
#include "fuzz_support.h"

#include "player/subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Nothing is caught here, so an exception that leaves parseVtt ends the run as a failure.
    const auto cues = parseVtt(std::string(fuzz::view(data, size)));
    if (!cues.empty())
        (void)subtitleTextAt(cues, cues.front().start);
    return 0;
}
