// The full guide: XMLTV bytes, plain or gzip, in two pieces split where the input says, so that
// a multi-byte character, the gzip header or the XML declaration can fall across the cut.
#include "fuzz_support.h"

#include "services/guide/guide_reader.h"

namespace {

// Checks what the reading rules promise of every channel and programme they let through.
struct CheckingSink : GuideSink {
    void channel(const GuideChannel& channel) override { FUZZ_CHECK(!channel.key.empty()); }
    void programme(const GuideProgramme& p) override {
        FUZZ_CHECK(!p.channelKey.empty());
        FUZZ_CHECK(!p.title.empty());
        FUZZ_CHECK(p.stop > p.start);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view input = fuzz::view(data + 1, size - 1);
    const std::size_t cut = size > 1 ? data[0] % input.size() : 0;
    CheckingSink sink;
    GuideReader reader(sink, 1 << 20);
    try {
        reader.feed(input.substr(0, cut));
        reader.feed(input.substr(cut));
        reader.finish();
    } catch (const GuideException&) {
    }
    return 0;
}
