// The login answer: "user_info" and "server_info" read into their records.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root = fuzz::panelAnswer(data, size);
    if (!root || !root->is_object())
        return 0;
    try {
        const LoginResult result = xtream_decode::login(root->get_object().value_unsafe());
        (void)result.userInfo.status();
    } catch (const OrvException&) {
    }
    return 0;
}
