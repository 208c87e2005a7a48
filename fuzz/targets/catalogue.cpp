// The catalogue lists: categories, live channels, films and series. The first byte picks the list.
#include "fuzz_support.h"

namespace {
// Input that is not JSON, or that the decoder rejects with OrvException, counts as handled; other
// exceptions escape to the fuzzer.
template <typename T> void decodeList(const std::uint8_t* data, std::size_t size) {
    const auto root = fuzz::panelAnswer(data, size);
    if (!root)
        return;
    try {
        const auto records = xtream_decode::list<T>(*root);
        // A root that is not an array must yield no records.
        FUZZ_CHECK(root->is_array() || records.empty());
    } catch (const OrvException&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The selector byte is not part of the body: 6 gives 6 % 4 = 2, so the remaining bytes are
    // decoded as films.
    switch (data[0] % 4) {
    case 0:
        decodeList<StreamCategory>(data + 1, size - 1);
        break;
    case 1:
        decodeList<LiveChannel>(data + 1, size - 1);
        break;
    case 2:
        decodeList<VodItem>(data + 1, size - 1);
        break;
    default:
        decodeList<Series>(data + 1, size - 1);
        break;
    }
    return 0;
}
