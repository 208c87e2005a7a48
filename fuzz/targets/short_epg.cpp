// The short guide: entries with Base64 titles and descriptions, times as texts or timestamps.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = fuzz::panelAnswer(data, size);
    if (!root)
        return 0;
    const QDateTime now = fuzz::fixedNow();
    try {
        for (const EpgProgram& program : xtream_decode::shortEpg(*root, now)) {
            // What the guide rows show of each entry.
            const double progress = program.progress(now);
            FUZZ_CHECK(progress >= 0.0 && progress <= 1.0);
            (void)program.durationMinutes();
            (void)program.isNow(now);
            (void)program.isPast(now);
        }
    } catch (const OrvException&) {
    }
    return 0;
}
