// The guide holder against the demo panel: one request per channel however many rows ask, failed guides held
// empty, the sheet's longer guide, and clears while requests run.

#include "holders_fixture.h"

#include "providers/epg_provider.h"
#include "support/await.h"

#include <QCoro/QCoroSignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class EpgHolder : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&epg, &EpgProvider::changed, [this] { ++notifications; });
    }

    long long channel(size_t i) const { return panel.catalogue().channels.at(i).streamId; }
    int guideRequests(long long id, int limit = 20) const {
        return requestsWith(panel, "stream_id=" + std::to_string(id) + "&limit=" + std::to_string(limit));
    }

    PanelServer panel{PanelOptions{.channels = 60, .movies = 10, .series = 10}};
    std::shared_ptr<PanelSource> panelSource = demoSource(panel);
    SourcePtr api = panelSource;
    EpgProvider epg;
    int notifications = 0;
};

TEST_F(EpgHolder, OneRequestPerChannelWhileLoadingAndNoneOnceHeld) {
    std::vector<QCoro::Task<void>> rows;
    for (size_t i = 0; i < 40; ++i)
        rows.push_back(epg.loadEpg(api, channel(i)));
    // Rows built again for the first channel while its request runs.
    rows.push_back(epg.loadEpg(api, channel(0)));
    rows.push_back(epg.loadEpg(api, channel(0)));
    EXPECT_TRUE(epg.isLoading(channel(0)));
    EXPECT_EQ(epg.loadingStreams().size(), 40u);
    EXPECT_EQ(notifications, 40);

    for (auto& row : rows)
        await(std::move(row));
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(guideRequests(channel(i)), 1) << i;
    EXPECT_TRUE(epg.loadingStreams().empty());
    EXPECT_EQ(notifications, 80);

    await(epg.loadEpg(api, channel(0)));
    EXPECT_EQ(guideRequests(channel(0)), 1);
    EXPECT_EQ(notifications, 80);

    const SharedList<EpgProgram> guide = epg.programsFor(channel(0));
    EXPECT_GT(guide->size(), 0u);
    EXPECT_LE(guide->size(), 20u);
    const auto now = epg.nowPlaying(channel(0));
    ASSERT_TRUE(now); // the demo panel always has a programme on
    EXPECT_TRUE(now->isNow());
}

TEST_F(EpgHolder, AChannelNeverAskedForHasNothingAndIsNotLoading) {
    EXPECT_TRUE(epg.programsFor(channel(1))->empty());
    EXPECT_FALSE(epg.nowPlaying(channel(1)));
    EXPECT_FALSE(epg.isLoading(channel(1)));
    EXPECT_TRUE(epg.programsByStream().empty());
    // Without a client there is nothing to ask with.
    await(epg.loadEpg(SourcePtr(), channel(1)));
    EXPECT_EQ(notifications, 0);
}

TEST_F(EpgHolder, AGuideThatTimedOutIsHeldEmptyAndNotAskedForAgain) {
    // The limit leaves the request time to reach the panel on a loaded or instrumented build, so
    // that the count below tells a second request from a first one that never arrived.
    panelSource->client()->setTimeLimits(500ms, 500ms);
    panel.setFault("get_short_epg", PanelFault{.delayMs = 10000});
    await(epg.loadEpg(api, channel(2)));
    panel.clearFaults();
    ASSERT_TRUE(epg.programsByStream().contains(channel(2)));
    EXPECT_TRUE(epg.programsFor(channel(2))->empty());
    EXPECT_FALSE(epg.nowPlaying(channel(2)));
    EXPECT_FALSE(epg.isLoading(channel(2)));
    EXPECT_EQ(notifications, 2);

    await(epg.loadEpg(api, channel(2)));
    EXPECT_EQ(guideRequests(channel(2)), 1);
    EXPECT_EQ(notifications, 2);
}

TEST_F(EpgHolder, TheFullGuideReplacesTheShortOneAndAFailureKeepsWhatIsHeld) {
    await(epg.loadEpg(api, channel(3)));
    notifications = 0;

    const SharedList<EpgProgram> full = await(epg.fetchFullEpg(api, channel(3)));
    EXPECT_EQ(guideRequests(channel(3), 100), 1);
    EXPECT_FALSE(full->empty());
    EXPECT_EQ(epg.programsFor(channel(3)), full);
    EXPECT_EQ(notifications, 1);

    panel.setFault("get_short_epg", PanelFault{.body = PanelFault::Body::NotJson});
    EXPECT_EQ(await(epg.fetchFullEpg(api, channel(3))), full);
    EXPECT_EQ(epg.programsFor(channel(3)), full);
    EXPECT_EQ(notifications, 1);

    // Failing for a channel with nothing held gives an empty guide and stores nothing.
    EXPECT_TRUE(await(epg.fetchFullEpg(api, channel(4)))->empty());
    EXPECT_FALSE(epg.programsByStream().contains(channel(4)));
    EXPECT_EQ(notifications, 1);
}

TEST_F(EpgHolder, AClearDuringALoadLeavesTheEmptiedStateAndANewerRequestAlone) {
    auto stale = epg.loadEpg(api, channel(5));
    epg.clear();
    EXPECT_EQ(notifications, 2); // the clear notifies at once
    EXPECT_FALSE(epg.isLoading(channel(5)));

    // Connected again (to a slower panel) and the row asks anew while the old answer is still coming.
    PanelServer slow(PanelOptions{.channels = 60, .movies = 10, .series = 10});
    slow.setFault("get_short_epg", PanelFault{.delayMs = 400});
    auto fresh = epg.loadEpg(demoSource(slow), channel(5));
    EXPECT_TRUE(epg.isLoading(channel(5)));

    await(std::move(stale));
    EXPECT_TRUE(epg.isLoading(channel(5)));
    EXPECT_FALSE(epg.programsByStream().contains(channel(5)));
    EXPECT_EQ(notifications, 3);

    await(std::move(fresh));
    EXPECT_FALSE(epg.isLoading(channel(5)));
    EXPECT_FALSE(epg.programsFor(channel(5))->empty());
    EXPECT_EQ(notifications, 4);
}

TEST_F(EpgHolder, QmlReadsTheProgrammeOnNowAndAFollowingModel) {
    std::unique_ptr<RecordListModel> model(epg.programsModel(channel(6)));
    EXPECT_FALSE(epg.nowPlayingInfo(channel(6)).isValid());
    epg.loadEpg(QVariant::fromValue(api), channel(6));
    QCoro::waitFor(qCoro(&epg, &EpgProvider::changed));

    const QVariantMap now = epg.nowPlayingInfo(channel(6)).toMap();
    EXPECT_EQ(now.value("title").toString().toStdString(), epg.nowPlaying(channel(6))->title());
    EXPECT_TRUE(now.value("isNow").toBool());
    EXPECT_EQ(model->rowCount(), int(epg.programsFor(channel(6))->size()));
    EXPECT_EQ(epg.revision(), notifications);
}

} // namespace
