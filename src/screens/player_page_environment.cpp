/*
 * Supplies the environment of player pages created without one: the installed factory builds it on
 * each call, and until one is installed a minimal environment with Qt timers and a store that
 * keeps nothing stands in.
 */
#include "screens/player_page_environment.h"

namespace {

// Keeps nothing: the store of pages that run without the application's environment.
class NoPlaybackStore : public PlaybackStore {
public:
    void addToHistory(const std::string&, const std::string&, bool) override {}
    void updatePosition(const std::string&, long long) override {}
    QCoro::Task<std::optional<long long>> getLastPosition(const std::string&) override {
        co_return std::nullopt;
    }
};

// A function-local static is built on first use, so installing a factory does not depend on static
// initialisation order.
std::function<PlayerEnvironment()>& applicationEnvironment() {
    static std::function<PlayerEnvironment()> make;
    return make;
}

} // namespace

PlayerEnvironment PlayerEnvironment::application() {
    if (applicationEnvironment())
        return applicationEnvironment()();
    PlayerEnvironment env;
    env.store = std::make_shared<NoPlaybackStore>();
    env.timers = qtTimerSource();
    return env;
}

void PlayerEnvironment::setApplication(std::function<PlayerEnvironment()> make) {
    applicationEnvironment() = std::move(make);
}
