#pragma once

// What the browsing screens hand to the player page: title, address, live flag and subtitle
// tracks, built from the addresses the source gives.

#include "models/epg.h"
#include "models/series.h"
#include "models/subtitle.h"
#include "screens/channel_ring.h"
#include "services/source.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PlayerRequest {
    std::string title;
    std::string url;
    bool isLive = false;
    std::vector<SubtitleTrack> subtitles;
    // A live channel opened from a list: the list, to change channels in the player, and its place.
    std::vector<RingChannel> channels;
    int channelIndex = -1;

    // {title, url, isLive, subtitles: [{language, url}]} for the player page, with channels
    // [{streamId, name, logo, num, url}] and channelIndex when there is a list.
    QVariantMap toVariant() const;
};

namespace play_flows {

// A live channel with the configured extension ("ts" or "m3u8").
PlayerRequest liveChannel(const Source& source, long long streamId, const std::string& name,
                          const std::string& extension);

// A live channel of a list: the player changes channels within the list. Nothing when the
// stream is not in it.
std::optional<PlayerRequest> liveChannelIn(const Source& source, std::vector<RingChannel> channels,
                                           long long streamId, const std::string& extension);

// A past programme of an archived channel, through the timeshift address: "Channel - Programme".
PlayerRequest catchup(const Source& source, long long streamId, const std::string& channelName,
                      const EpgProgram& program);

// A movie, once the panel has answered which subtitle tracks it has (none on any failure).
QCoro::Task<PlayerRequest> vod(SourcePtr source, long long streamId, std::string name, std::string extension);

// An episode: its direct source when the panel gives one, otherwise the series address; the
// subtitle tracks are those of the whole series. Titled like "Show S2E3".
QCoro::Task<PlayerRequest> episode(SourcePtr source, std::string seriesName, long long seriesId,
                                   Episode episode);

} // namespace play_flows
