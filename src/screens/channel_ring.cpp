/*
 * Builds the player's channel list from a page's model or list of maps, moves and searches in it,
 * and works out what is on now and next. ringChannelsFrom() brings both list forms to one map per
 * row, which channelOf() turns into a RingChannel. ChannelRing then answers in positions, with -1
 * for no match. scheduleFrom() picks the programmes and ChannelSchedule::toVariant() formats them
 * for display.
 */
#include "screens/channel_ring.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <functional>

QVariantMap RingChannel::toVariant() const {
    return {{QStringLiteral("streamId"), streamId},
            {QStringLiteral("name"), QString::fromStdString(name)},
            {QStringLiteral("logo"), QString::fromStdString(logo)},
            {QStringLiteral("num"), num},
            {QStringLiteral("url"), QString::fromStdString(url)}};
}

// Reads the same keys toVariant() writes, so the two must change together. A missing key gives 0
// or an empty string.
RingChannel RingChannel::fromVariant(const QVariantMap& map) {
    return {map.value(QStringLiteral("streamId")).toLongLong(),
            map.value(QStringLiteral("name")).toString().toStdString(),
            map.value(QStringLiteral("logo")).toString().toStdString(),
            map.value(QStringLiteral("num")).toLongLong(),
            map.value(QStringLiteral("url")).toString().toStdString()};
}

int ChannelRing::indexOf(long long streamId) const {
    for (int i = 0; i < size(); ++i)
        if (at(i).streamId == streamId)
            return i;
    return -1;
}

int ChannelRing::step(int from, int delta) const {
    if (_channels.empty())
        return -1;
    const int n = size();
    // In C++ the remainder of a negative number is not positive, hence the added n: with 5
    // channels, from 0 by -1 gives (-1 + 5) % 5 = 4, and from 4 by 1 gives 0.
    return ((from + delta) % n + n) % n;
}

namespace {
// "007" and "7" name the same channel.
std::string withoutLeadingZeros(const std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    // "000" becomes "0", while an empty text stays empty, which matchNumber() takes as nothing
    // typed.
    return first == std::string::npos ? (digits.empty() ? digits : std::string("0")) : digits.substr(first);
}
} // namespace

// With channels 1 and 12, typing "1" gives the index of 1 and longerPossible, and typing "12"
// gives the index of 12 alone. When two channels share a number, the first in the list wins. A
// typed "0" matches nothing, as channels without a positive number are skipped.
ChannelRing::NumberMatch ChannelRing::matchNumber(const std::string& digits) const {
    NumberMatch match;
    const std::string typed = withoutLeadingZeros(digits);
    if (typed.empty())
        return match;
    for (int i = 0; i < size(); ++i) {
        if (at(i).num <= 0)
            continue;
        const std::string number = std::to_string(at(i).num);
        if (number == typed) {
            if (match.index < 0)
                match.index = i;
        } else if (typed != "0" && number.size() > typed.size() &&
                   number.compare(0, typed.size(), typed) == 0) {
            match.longerPossible = true;
        }
    }
    return match;
}

namespace {

// The first name with a usable value wins, so the order in the call is a priority: streamIcon goes
// before logo.
QVariant field(const QVariantMap& map, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const QVariant v = map.value(QString::fromLatin1(name)); v.isValid() && !v.isNull())
            return v;
    return {};
}

RingChannel channelOf(const QVariantMap& map, const std::function<std::string(long long)>& urlOf) {
    RingChannel c;
    c.streamId = field(map, {"streamId"}).toLongLong();
    c.name = field(map, {"name"}).toString().toStdString();
    c.logo = field(map, {"streamIcon", "logo"}).toString().toStdString();
    c.num = field(map, {"num", "number"}).toLongLong();
    // The map's own url counts only when no urlOf was given.
    c.url = urlOf ? urlOf(c.streamId) : field(map, {"url"}).toString().toStdString();
    return c;
}

} // namespace

std::vector<RingChannel> ringChannelsFrom(const QVariant& list,
                                          const std::function<std::string(long long)>& urlOf) {
    std::vector<RingChannel> channels;
    // A value that holds no item model gives null here and is read as a list instead.
    if (auto* model = qobject_cast<QAbstractItemModel*>(list.value<QObject*>())) {
        const auto roles = model->roleNames();
        for (int row = 0; row < model->rowCount(); ++row) {
            QVariantMap values;
            const QModelIndex index = model->index(row, 0);
            for (auto it = roles.begin(); it != roles.end(); ++it)
                values.insert(QString::fromUtf8(it.value()), model->data(index, it.key()));
            channels.push_back(channelOf(values, urlOf));
        }
        return channels;
    }
    for (const QVariant& item : list.toList())
        channels.push_back(channelOf(item.toMap(), urlOf));
    return channels;
}

QVariantMap ChannelSchedule::toVariant(const QDateTime& at) const {
    QVariantMap map;
    const auto hhmm = [](const QDateTime& t) { return t.toLocalTime().toString(QStringLiteral("HH:mm")); };
    if (now) {
        map.insert(QStringLiteral("nowTitle"), QString::fromStdString(now->title));
        map.insert(QStringLiteral("nowStart"), hhmm(now->start));
        map.insert(QStringLiteral("nowEnd"), hhmm(now->end));
        const double length = double(now->start.msecsTo(now->end));
        // A programme from 20:00 to 21:00 gives 0.25 at 20:15. One without a positive length gives
        // 0, which avoids dividing by zero.
        map.insert(QStringLiteral("nowProgress"),
                   length > 0 ? std::clamp(double(now->start.msecsTo(at)) / length, 0.0, 1.0) : 0.0);
    }
    if (next) {
        map.insert(QStringLiteral("nextTitle"), QString::fromStdString(next->title));
        map.insert(QStringLiteral("nextStart"), hhmm(next->start));
    }
    return map;
}

ChannelSchedule scheduleFrom(std::vector<ScheduleEntry> programmes, const QDateTime& at) {
    // The stable sort keeps the given order for programmes with equal starts, and both searches
    // below can stop at their first hit.
    std::stable_sort(programmes.begin(), programmes.end(),
                     [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.start < b.start; });
    ChannelSchedule schedule;
    for (const auto& p : programmes)
        if (p.start <= at && at < p.end) {
            schedule.now = p;
            break;
        }
    // Overlapping programmes are passed over: at 20:45, with A 20:00-21:00, B 20:30-21:30 and C
    // from 21:00, now is A and next is C.
    const QDateTime after = schedule.now ? schedule.now->end : at;
    for (const auto& p : programmes)
        if (p.start >= after && (!schedule.now || !(p.start == schedule.now->start))) {
            schedule.next = p;
            break;
        }
    return schedule;
}
