#pragma once

// The live channels the player was opened from (a category, the favourites, search results, the
// guide's rows), in the order the page showed them. The player moves through them without
// leaving the picture: up and down wrap at the ends, a number picks the channel the panel numbers
// so, and the schedule of the shown channel comes from the guide holders.

#include <QDateTime>
#include <QVariant>

#include <functional>

#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;

struct RingChannel {
    long long streamId = 0;
    std::string name;
    std::string logo;
    long long num = 0; // the panel's channel number; 0 when it gives none
    std::string url;   // the address the player opens

    QVariantMap toVariant() const;
    static RingChannel fromVariant(const QVariantMap& map);
    bool operator==(const RingChannel&) const = default;
};

class ChannelRing {
public:
    ChannelRing() = default;
    explicit ChannelRing(std::vector<RingChannel> channels) : _channels(std::move(channels)) {}

    bool empty() const { return _channels.empty(); }
    int size() const { return int(_channels.size()); }
    const RingChannel& at(int index) const { return _channels[size_t(index)]; }
    const std::vector<RingChannel>& channels() const { return _channels; }
    // The first position of a stream, or -1.
    int indexOf(long long streamId) const;

    // `delta` steps from `from`, wrapping at both ends.
    int step(int from, int delta) const;

    // What the digits typed so far pick: the channel whose number they spell (-1 for none), and
    // whether a longer number could still begin with them (so the entry waits for more digits).
    struct NumberMatch {
        int index = -1;
        bool longerPossible = false;
    };
    NumberMatch matchNumber(const std::string& digits) const;

private:
    std::vector<RingChannel> _channels;
};

// The channels of a list as a page holds it: a list model with the roles streamId, name,
// streamIcon or logo, num or number (the channel list, search results, the guide's rows), or a
// list of maps with the same keys. `urlOf` builds each channel's address from its stream id.
std::vector<RingChannel> ringChannelsFrom(const QVariant& list,
                                          const std::function<std::string(long long)>& urlOf);

// A channel's programme on now and the one after it, for the banner and the channel list.
struct ScheduleEntry {
    std::string title;
    QDateTime start, end;
};
struct ChannelSchedule {
    std::optional<ScheduleEntry> now, next;
    // {nowTitle, nowStart, nowEnd, nowProgress (0..1), nextTitle, nextStart} with "HH:mm" times;
    // missing parts are left out.
    QVariantMap toVariant(const QDateTime& at) const;
};
// From a list of programmes in any order: the first on at `at`, then the earliest that starts
// at or after its end (or after `at` when nothing is on).
ChannelSchedule scheduleFrom(std::vector<ScheduleEntry> programmes, const QDateTime& at);
