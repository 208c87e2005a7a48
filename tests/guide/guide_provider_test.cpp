// The guide holder against the demo panel, and the mapping of catalogue channels to the guide.

#include "panel_server.h"
#include "xmltv.h"

#include "providers/guide_provider.h"
#include "services/guide_mapping.h"
#include "services/xtream_api.h"
#include "support/await.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    PanelOptions options;
    options.channels = 30;
    options.movies = options.series = 0;
    options.guideDays = 1;
    PanelServer panel(options);
    QTemporaryDir dir;
    GuideProvider holder(dir.filePath("guide.sqlite"));
    EXPECT_EQ(holder.storedAt(), 0);
    auto api = std::make_shared<XtreamApi>(XtreamServer("t", panel.baseUrl(), "demo", "demo"));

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
    EXPECT_EQ(holder.storedAt(), storedAt);
    EXPECT_TRUE(holder.channelKey("", panel.catalogue().channels[0].name));
}

} // namespace
