/*
 * Builds the requests that open the player, for live channels, catch-up programmes, movies and
 * episodes, and turns a request into the variant map passed to the page. Live and catch-up
 * requests are ready at once. Movies and episodes are coroutines that settle title and address
 * first, then wait for the subtitle lookup, so their request arrives only after that answer.
 */
#include "screens/player_request.h"

#include "screens/browse_rules.h"
#include "services/source.h"

QVariantMap PlayerRequest::toVariant() const {
    QVariantList tracks;
    for (const auto& t : subtitles)
        tracks.push_back(QVariantMap{{QStringLiteral("language"), QString::fromStdString(t.language())},
                                     {QStringLiteral("url"), QString::fromStdString(t.url())}});
    QVariantMap map{{QStringLiteral("title"), QString::fromStdString(title)},
                    {QStringLiteral("url"), QString::fromStdString(url)},
                    {QStringLiteral("isLive"), isLive},
                    {QStringLiteral("subtitles"), tracks}};
    // Without a list both keys are absent from the map, rather than an empty list and -1.
    if (!channels.empty()) {
        QVariantList list;
        for (const auto& channel : channels)
            list.push_back(channel.toVariant());
        map.insert(QStringLiteral("channels"), list);
        map.insert(QStringLiteral("channelIndex"), channelIndex);
    }
    return map;
}

namespace play_flows {

PlayerRequest liveChannel(const Source& source, long long streamId, const std::string& name,
                          const std::string& extension) {
    return {name, source.liveAddress(streamId, extension), true, {}};
}

std::optional<PlayerRequest> liveChannelIn(const Source& source, std::vector<RingChannel> channels,
                                           long long streamId, const std::string& extension) {
    // Every channel gets its address up front, so changing channels within the list needs no
    // further call to the source.
    for (auto& channel : channels)
        channel.url = source.liveAddress(channel.streamId, extension);
    const int index = ChannelRing(channels).indexOf(streamId);
    if (index < 0)
        return std::nullopt;
    // The name is read out of `channels` here, before the next line moves the list away. `index`
    // stays right after the move because the order is unchanged.
    PlayerRequest request = liveChannel(source, streamId, channels[size_t(index)].name, extension);
    request.channels = std::move(channels);
    request.channelIndex = index;
    return request;
}

// Not marked live, and without subtitles or a channel list: the address covers one finished
// stretch, given by the programme's start and its length in minutes.
PlayerRequest catchup(const Source& source, long long streamId, const std::string& channelName,
                      const EpgProgram& program) {
    return {channelName + " - " + program.title(),
            source.catchupAddress(streamId, program.start(), program.durationMinutes()),
            false,
            {}};
}

// The parameters are taken by value because the coroutine outlives the call: references to the
// caller's strings could dangle once it suspends.
QCoro::Task<PlayerRequest> vod(SourcePtr source, long long streamId, std::string name,
                               std::string extension) {
    PlayerRequest request;
    request.title = std::move(name);
    request.url = source->movieAddress(streamId, extension);
    auto lookup = source->movieSubtitles(streamId);
    std::vector<SubtitleTrack> tracks = co_await std::move(lookup);
    request.subtitles = std::move(tracks);
    co_return request;
}

// `directSource` is dereferenced only after usesDirectSource has accepted it; otherwise the
// address is made from the episode's id and container extension. The subtitle lookup goes by
// `seriesId`, not by the episode.
QCoro::Task<PlayerRequest> episode(SourcePtr source, std::string seriesName, long long seriesId,
                                   Episode episode) {
    // The address is settled before the wait, from the episode as it was tapped.
    std::string url = series_detail::usesDirectSource(episode.directSource())
                          ? *episode.directSource()
                          : source->episodeAddress(episode.id(), episode.containerExtension());
    PlayerRequest request;
    request.title = series_detail::playerTitle(seriesName, episode.season(), episode.episodeNum());
    request.url = std::move(url);
    auto lookup = source->seriesSubtitles(seriesId);
    std::vector<SubtitleTrack> tracks = co_await std::move(lookup);
    request.subtitles = std::move(tracks);
    co_return request;
}

} // namespace play_flows
