// The guide holder against the demo panel, the mapping of catalogue channels to the guide, and
// the channel rows and guide sheet reading the stored guide instead of asking the panel.

#include "panel_server.h"
#include "support/test_panel.h"
#include "xmltv.h"

#include "providers/epg_provider.h"
#include "providers/guide_provider.h"
#include "screens/guide_grid_model.h"
#include "services/guide/guide_mapping.h"
#include "services/panel_source.h"
#include "services/xtream_api.h"
#include "support/await.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The demo panel with `channels` live channels, no films or series and a day of guide, and a
// guide holder on a file of its own (nothing fetched yet).
struct GuidePanel {
    explicit GuidePanel(int channels)
        : panel(optionsFor(channels)), guide(dir.filePath("guide.sqlite")),
          api(std::make_shared<PanelSource>(
              std::make_shared<XtreamApi>(XtreamServer("t", panel.baseUrl(), "demo", "demo")))) {}

    static PanelOptions optionsFor(int channels) { return liveOnlyPanel(channels, 1); }

    PanelServer panel;
    QTemporaryDir dir;
    GuideProvider guide;
    SourcePtr api;
};

TEST(GuideMapping, ByGuideIdThenByName) {
    const GuideMapping mapping({{"bbc1.uk", "BBC1.uk", "BBC One"},
                                {"itv", "ITV", "ITV 1 HD"},
                                {"itv-copy", "itv-copy", "ITV 1 HD"},
                                {"tvq", "tvq", "Télé-Québec"}});
    const struct {
        const char* epgId;
        const char* name;
        std::optional<std::string> key;
    } cases[] = {
        {" bbc1.UK ", "anything", "bbc1.uk"},   // id, trimmed and case-folded
        {"", "bbc one", "bbc1.uk"},             // no id: by name
        {"unknown.id", "BBC  ONE!", "bbc1.uk"}, // unknown id: by normalised name
        {"", "itv 1 hd", "itv"},                // two channels of one name: the first
        {"", "tele quebec", "tvq"},             // accents and punctuation ignored
        {"", "Channel Five", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapping.channelKey(c.epgId, c.name), c.key) << c.epgId << " / " << c.name;
}

TEST(GuideProvider, SyncsFromThePanelAndCoversItsChannels) {
    GuidePanel fixture(30);
    auto& [panel, dir, holder, api] = fixture;
    EXPECT_EQ(holder.storedAt(), 0);

    int progressSteps = 0;
    QObject::connect(&holder, &GuideProvider::progressChanged, [&] { ++progressSteps; });
    await(holder.sync(api));
    EXPECT_TRUE(holder.lastError().isEmpty()) << holder.lastError().toStdString();
    EXPECT_GT(holder.storedAt(), 0);
    EXPECT_FALSE(holder.syncing());
    QCoreApplication::processEvents();
    EXPECT_GT(progressSteps, 0);
    EXPECT_GT(holder.receivedBytes(), 0);

    // Every catalogue channel is covered: by its guide id, or by name where it has none.
    const long long now = std::time(nullptr);
    for (const auto& channel : panel.catalogue().channels) {
        const auto key = holder.channelKey(channel.epgChannelId, channel.name);
        ASSERT_TRUE(key) << channel.name;
        const auto programmes = holder.programmes(*key, now, now + 1);
        ASSERT_EQ(programmes.size(), 1u) << channel.name;
        EXPECT_TRUE(programmes[0].isNow());
    }

    // A failed fetch keeps the guide and says why.
    const qint64 storedAt = holder.storedAt();
    panel.setFault("xmltv", {500, 0, PanelFault::Body::Normal});
    await(holder.sync(api));
    EXPECT_NE(holder.lastError().indexOf("HTTP 500"), -1);
    EXPECT_EQ(holder.status(), "Guide: " + holder.lastError());
    EXPECT_EQ(holder.storedAt(), storedAt);
    EXPECT_TRUE(holder.channelKey("", panel.catalogue().channels[0].name));
}

TEST(GuideProvider, RowsAndSheetReadTheStoredGuideAndAskThePanelOnlyForChannelsItLacks) {
    GuidePanel fixture(30);
    auto& [panel, dir, guide, api] = fixture;
    await(guide.sync(api));
    ASSERT_TRUE(guide.lastError().isEmpty()) << guide.lastError().toStdString();

    EpgProvider epg;
    epg.setStoredGuide([&guide](const std::string& id, const std::string& name, std::int64_t from,
                                std::int64_t to) { return guide.coveredProgrammes(id, name, from, to); });
    const auto shortGuideRequests = [&] {
        const auto seen = panel.seenRequests();
        return std::count_if(seen.begin(), seen.end(), [](const std::string& r) {
            return r.find("get_short_epg") != std::string::npos;
        });
    };
    const int before = shortGuideRequests();

    // By guide id, and by name for a guide id the guide does not know: no request.
    const ChannelRecord& byId = panel.catalogue().channels.at(0);
    const ChannelRecord& byName = panel.catalogue().channels.at(1);
    await(epg.loadEpg(api, byId.streamId, byId.epgChannelId, "no such name"));
    await(epg.loadEpg(api, byName.streamId, "unknown.id", byName.name));
    EXPECT_EQ(shortGuideRequests(), before);
    for (const ChannelRecord* channel : {&byId, &byName}) {
        const auto now = epg.nowPlaying(channel->streamId);
        ASSERT_TRUE(now) << channel->name;
        EXPECT_TRUE(now->isNow());
        const SharedList<EpgProgram> row = epg.programsFor(channel->streamId);
        EXPECT_LE(row->size(), 20u);
        EXPECT_GT(row->front().end(), QDateTime::currentDateTime()); // a row starts at the one on now
    }

    // The sheet reaches back for replay.
    const SharedList<EpgProgram> sheet =
        await(epg.fetchFullEpg(api, byId.streamId, byId.epgChannelId, byId.name));
    EXPECT_EQ(shortGuideRequests(), before);
    EXPECT_LE(sheet->size(), 100u);
    EXPECT_LT(sheet->front().end(), QDateTime::currentDateTime());

    // A channel the guide does not cover is asked for as before.
    const ChannelRecord& other = panel.catalogue().channels.at(2);
    await(epg.loadEpg(api, other.streamId, "unknown.id", "Not In The Guide"));
    EXPECT_EQ(shortGuideRequests(), before + 1);
}

} // namespace

// The guide screen's rows: a failed channel load says why and shows nothing; loading again shows
// the channels, each found again from its stored guide channel (what the programme search uses).
TEST(GuideGridModel, AFailedLoadSaysWhyAndTheNextLoadMapsRowsToTheGuide) {
    GuidePanel fixture(12);
    auto& [panel, dir, guide, api] = fixture;
    await(guide.sync(api));
    ASSERT_GT(guide.storedAt(), 0);

    GuideGridModel rows;
    rows.setGuide(&guide);
    panel.setFault("get_live_streams", {500, 0, PanelFault::Body::Normal});
    await(rows.load(api, ""));
    EXPECT_EQ(rows.count(), 0);
    EXPECT_NE(rows.error().indexOf("500"), -1) << rows.error().toStdString();

    panel.clearFaults();
    await(rows.load(api, ""));
    EXPECT_TRUE(rows.error().isEmpty());
    ASSERT_EQ(rows.count(), 12);
    for (int row = 0; row < rows.count(); ++row) {
        const auto& channel = panel.catalogue().channels[std::size_t(row)];
        const auto key = guide.channelKey(channel.epgChannelId, channel.name);
        ASSERT_TRUE(key) << channel.name;
        EXPECT_EQ(rows.rowOfGuideChannel(*key), row) << channel.name;
    }
    EXPECT_EQ(rows.rowOfGuideChannel("no.such.channel"), -1);
}
