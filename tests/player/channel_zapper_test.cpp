// Channel changing on its own: the list, the pending and previous channels, number entry, the
// banner and the message, with a load callback in place of the player.
#include "player_fakes.h"
#include "screens/channel_zapper.h"

#include <gtest/gtest.h>

namespace {

std::vector<RingChannel> channels() {
    // Numbers as panels give them: 1, 10 and 100 share a prefix, one has none.
    return {{101, "One", "", 1, "http://p/101.ts"},
            {102, "Two", "", 2, "http://p/102.ts"},
            {110, "Ten", "", 10, "http://p/110.ts"},
            {111, "Hundred", "", 100, "http://p/111.ts"},
            {120, "None", "", 0, "http://p/120.ts"}};
}

struct Zap {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::vector<int> loads;
    bool failed = false;
    int uiChanges = 0, listChanges = 0;
    ChannelZapper zapper{clock,
                         {.load = [this](int index) { loads.push_back(index); },
                          .playingFailed = [this] { return failed; },
                          .uiChanged = [this] { ++uiChanges; },
                          .listChanged = [this] { ++listChanges; }}};
    explicit Zap(int playing = 4) {
        zapper.setChannels(channels(), playing);
        zapper.setActive(true);
    }
    void type(const std::string& digits) {
        for (char d : digits)
            zapper.enterDigit(d - '0');
    }
};

} // namespace

TEST(ChannelZapper, NumberEntryPlaysAChannelOrSaysThereIsNone) {
    struct Case {
        std::string digits;
        long long waitMs;
        std::vector<int> loads;
        std::string digitsShown, message;
    };
    const Case cases[] = {
        {"2", 0, {1}, "", ""},                                  // nothing longer begins with 2
        {"1", 1499, {}, "1", ""},                               // 10 and 100 might follow
        {"1", 1500, {0}, "", ""},                               // they did not
        {"100", 0, {3}, "", ""},                                //
        {"0002", 0, {1}, "", ""},                               // leading zeros
        {"42", 1499, {}, "42", ""},                             // waits like any other entry
        {"42", 1500, {}, "", "No channel 42 in this list"},     //
        {"0", 1500, {}, "", "No channel 0 in this list"},       // 0 is no channel's number
        {"1234567", 1500, {}, "", "No channel 7 in this list"}, // six digits at most: starts again
    };
    for (const Case& c : cases) {
        Zap z; // on the channel without a number
        z.type(c.digits);
        z.clock->advance(c.waitMs);
        EXPECT_EQ(z.loads, c.loads) << c.digits;
        EXPECT_EQ(z.zapper.digits(), c.digitsShown) << c.digits;
        EXPECT_EQ(z.zapper.message(), c.message) << c.digits;
        if (!c.loads.empty())
            EXPECT_EQ(z.zapper.playingIndex(), c.loads.back()) << c.digits;
        // The message goes by itself, 2 s after it showed.
        z.clock->advance(3500);
        EXPECT_EQ(z.zapper.message(), "") << c.digits;
    }
    // A digit typed while the message shows takes its place.
    Zap z;
    z.type("42");
    z.clock->advance(1500);
    z.type("1");
    EXPECT_EQ(z.zapper.message(), "");
    EXPECT_EQ(z.zapper.digits(), "1");
}

TEST(ChannelZapper, StepsSettleThenLoadAndPreviousSwapsBack) {
    Zap z(0);
    z.zapper.step(-1); // wraps to the end
    z.zapper.step(-1);
    EXPECT_EQ(z.zapper.bannerIndex(), 3);
    EXPECT_TRUE(z.loads.empty());
    z.clock->advance(300);
    EXPECT_EQ(z.loads, std::vector<int>{3});
    EXPECT_EQ(z.zapper.previousIndex(), 0);
    z.zapper.previous();
    z.zapper.previous();
    EXPECT_EQ(z.loads, (std::vector<int>{3, 0, 3}));

    // The channel playing is not loaded again, unless it failed.
    z.zapper.choose(3);
    EXPECT_EQ(z.loads.size(), 3u);
    z.failed = true;
    z.zapper.choose(3);
    EXPECT_EQ(z.loads, (std::vector<int>{3, 0, 3, 3}));
    EXPECT_EQ(z.zapper.previousIndex(), 0); // reopening is not a change

    // Closed: nothing changes by keys or timers.
    z.zapper.step(1);
    z.zapper.setActive(false);
    z.zapper.stop();
    z.clock->advance(1000);
    z.zapper.choose(1);
    z.type("2");
    EXPECT_EQ(z.loads.size(), 4u);
}

TEST(ChannelZapper, AnotherListPlaysAtItsChannelOrTakesThePlace) {
    Zap z(0);
    z.zapper.step(1); // pending, replaced by what the guide chose
    std::vector<RingChannel> rows = {channels()[2], channels()[4]};
    z.zapper.playFrom(rows, 0);
    EXPECT_EQ(z.loads, std::vector<int>{2});
    EXPECT_EQ(z.zapper.ring().size(), 5);
    EXPECT_EQ(z.listChanges, 0);
    z.clock->advance(1000);
    EXPECT_EQ(z.loads.size(), 1u); // the pending step was dropped

    const RingChannel other{900, "Elsewhere", "", 0, "http://p/900.ts"};
    z.zapper.playFrom({channels()[1], other}, 1);
    EXPECT_EQ(z.listChanges, 1);
    EXPECT_EQ(z.zapper.ring().size(), 2);
    EXPECT_EQ(z.zapper.playingIndex(), 1);
    EXPECT_EQ(z.zapper.previousIndex(), -1); // of the other list
    EXPECT_EQ(z.zapper.bannerIndex(), 1);
}

TEST(ChannelZapper, BannerAndListAnnounceEachChange) {
    Zap z(1);
    z.zapper.showBanner(1);
    const int afterShow = z.uiChanges;
    z.zapper.showBanner(1); // the same channel: only stays longer
    EXPECT_EQ(z.uiChanges, afterShow);
    z.clock->advance(3999);
    EXPECT_TRUE(z.zapper.bannerVisible());
    z.clock->advance(1);
    EXPECT_FALSE(z.zapper.bannerVisible());
    z.zapper.toggleList();
    EXPECT_TRUE(z.zapper.listVisible());
    z.zapper.choose(2); // choosing closes the list
    EXPECT_FALSE(z.zapper.listVisible());
    EXPECT_EQ(z.loads, std::vector<int>{2});
    z.zapper.setActive(false);
    z.zapper.toggleList();
    EXPECT_FALSE(z.zapper.listVisible());
}
