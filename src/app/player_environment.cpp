#include "player_environment.h"

#include "core/logging.h"

#include "storage_playback_store.h"

#include "player/mpv_video_player.h"
#include "player/stored_track_languages.h"
#include "providers/epg_provider.h"
#include "providers/guide_provider.h"
#include "providers/registry.h"
#include "providers/server_provider.h"
#include "screens/player_page_environment.h"
#include "services/guide/guide_store.h"
#include "services/http.h"
#include "services/storage_service.h"
#include "services/store_thread.h"

namespace {

// The HTTP client lives as long as the slowest download that uses it.
QCoro::Task<std::vector<SubtitleCue>> fetchWith(std::shared_ptr<HttpClient> http, std::string url) {
    co_return co_await downloadSubtitleCues(*http, std::move(url));
}

// A live channel's programmes now and next: the panel's short guide of the channel when it holds
// one on now, otherwise the full guide's programmes of the channel of that name.
ChannelSchedule scheduleOf(long long streamId, const std::string& name) {
    const QDateTime now = QDateTime::currentDateTime();
    auto& holders = Providers::instance();
    std::vector<ScheduleEntry> entries;
    for (const EpgProgram& p : *holders.epg()->programsFor(streamId))
        entries.push_back({p.title(), p.start(), p.end()});
    ChannelSchedule schedule = scheduleFrom(entries, now);
    if (schedule.now)
        return schedule;
    const GuideProvider* guide = holders.guide();
    const auto key = guide->channelKey({}, name);
    if (!key || !guide->store())
        return schedule;
    entries.clear();
    try {
        const qint64 t = now.toSecsSinceEpoch();
        for (const StoredProgramme& p : guide->store()->window(*key, t - 12 * 3600, t + 12 * 3600))
            entries.push_back(
                {p.title, QDateTime::fromSecsSinceEpoch(p.start), QDateTime::fromSecsSinceEpoch(p.stop)});
    } catch (...) {
        logDroppedFailure(lcPlayer(), "reading the guide for the channel banner");
        return schedule;
    }
    const ChannelSchedule fromGuide = scheduleFrom(entries, now);
    return fromGuide.now || fromGuide.next ? fromGuide : schedule;
}

// The panel's short guide of a live channel, for the banner: the holder keeps it once it has it.
void askGuide(long long streamId, const std::string&) {
    auto& holders = Providers::instance();
    if (const SourcePtr& source = holders.server()->source()) [[maybe_unused]]
        auto running = holders.epg()->loadEpg(source, streamId);
}

PlayerEnvironment applicationEnvironment() {
    // The watch history in the preferences store (opened on first use), shared by every page.
    static const std::shared_ptr<PlaybackStore> store =
        std::make_shared<StoragePlaybackStore>(std::make_shared<StorageService>());
    static const VideoPlayerFactory factory = mpvVideoPlayerFactory();

    PlayerEnvironment env;
    env.createPlayer = factory;
    env.store = store;
    env.timers = qtTimerSource();
    auto http = std::shared_ptr<HttpClient>(new HttpClient, [](HttpClient* c) { c->deleteLater(); });
    env.fetchSubtitle = [http](std::string url) { return fetchWith(http, std::move(url)); };
    env.trackLanguages = std::make_shared<StoredTrackLanguages>(StoreThread::instance());
    env.schedule = &scheduleOf;
    env.askGuide = &askGuide;
    return env;
}

} // namespace

void installPlayerEnvironment() {
    PlayerEnvironment::setApplication(&applicationEnvironment);
}
