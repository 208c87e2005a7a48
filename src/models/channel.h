#pragma once

#include "core/panel_json_types.h"

#include <string>

// One live channel of the catalogue.
class LiveChannel {
public:
    LiveChannel() = default;
    LiveChannel(long long streamId, std::string name, std::string streamIcon, long long num, bool tvArchive,
                std::string epgChannelId = {})
        : _streamId(streamId), _name(std::move(name)), _streamIcon(std::move(streamIcon)), _num(num),
          _tvArchive(tvArchive), _epgChannelId(std::move(epgChannelId)) {}

    long long streamId() const { return _streamId; }
    const std::string& name() const { return _name; }
    const std::string& streamIcon() const { return _streamIcon; }
    long long num() const { return _num; }
    // Whether the panel archives the channel, so past programmes can be replayed.
    bool tvArchive() const { return _tvArchive; }
    // The channel's id in the panel's full guide ("epg_channel_id"); often empty.
    const std::string& epgChannelId() const { return _epgChannelId; }

    static LiveChannel fromJson(panel_json::Object json);

    bool operator==(const LiveChannel&) const = default;

private:
    long long _streamId = 0;
    std::string _name;
    std::string _streamIcon;
    long long _num = 0;
    bool _tvArchive = false;
    std::string _epgChannelId;
};
