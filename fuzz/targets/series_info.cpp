// The series info answer: the seasons and their episodes under "episodes".
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = fuzz::panelAnswer(data, size);
    if (!root || !root->is_object())
        return 0;
    try {
        const auto seasons = xtream_decode::seriesInfo(root->get_object().value_unsafe());
        for (std::size_t i = 1; i < seasons.size(); ++i)
            FUZZ_CHECK(seasons[i - 1].seasonNumber() <= seasons[i].seasonNumber());
    } catch (const OrvException&) {
    }
    return 0;
}
