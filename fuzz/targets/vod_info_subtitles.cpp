// The film (or series) info answer's subtitle tracks, under "info" and "movie_data".
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = fuzz::panelAnswer(data, size);
    if (!root || !root->is_object())
        return 0;
    try {
        (void)xtream_decode::subtitles(root->get_object().value_unsafe());
    } catch (const OrvException&) {
    }
    return 0;
}
