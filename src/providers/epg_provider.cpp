/*
 * Holds one programme list per channel for the rows and the guide sheet. Both loadEpg and
 * fetchFullEpg try the stored guide first and ask the source only when that has nothing; loadEpg
 * leaves a held list alone, while fetchFullEpg replaces it with its wider one. Results land in
 * _programsByStream, which the lookups and models read, and notify() announces each change.
 * clear() moves _generation on, so that requests still running do not write into the emptied
 * cache.
 */
#include "providers/epg_provider.h"

#include "core/logging.h"
#include "services/source.h"

#include <QDateTime>

#include <algorithm>

EpgProvider::EpgProvider(QObject* parent) : QObject(parent) {}

void EpgProvider::notify() {
    // Raised before the signal, so that a slot reading the revision already gets the new one.
    ++_revision;
    emit changed();
}

namespace {

// Rows see what is on now and later today; the sheet also the day before, for replay.
constexpr std::int64_t kRowAhead = 24 * 3600;
constexpr std::int64_t kSheetBehind = 24 * 3600;
constexpr std::int64_t kSheetAhead = 48 * 3600;
constexpr std::size_t kRowEntries = 20;
constexpr std::size_t kSheetEntries = 100;

} // namespace

std::optional<SharedList<EpgProgram>> EpgProvider::_stored(const std::string& epgChannelId,
                                                           const std::string& name, std::int64_t before,
                                                           std::int64_t after, std::size_t limit) const {
    if (!_storedGuide)
        return std::nullopt;
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    std::optional<std::vector<EpgProgram>> programmes =
        _storedGuide(epgChannelId, name, now - before, now + after);
    // An empty stored guide counts as none, so the caller goes on to ask the source.
    if (!programmes || programmes->empty())
        return std::nullopt;
    // Over the limit, keep a few past programmes before the one on now and fill up with later ones.
    if (programmes->size() > limit) {
        const QDateTime current = QDateTime::currentDateTime();
        std::size_t first = 0;
        // Counts the programmes at the head of the list that are over; this relies on the list
        // being in time order.
        while (first < programmes->size() && (*programmes)[first].end() <= current)
            ++first;
        // A quarter of the limit is kept from the past when the caller asked for past time. With
        // 150 programmes, 60 of them over, and a limit of 100, first goes from 60 to 35 and
        // entries 35 to 134 stay. The inner min keeps the unsigned value from wrapping below zero.
        first -= std::min(first, before > 0 ? limit / 4 : std::size_t(0));
        // Moves the window back when too few programmes follow: with 90 of the 150 over, first
        // would be 65, but 50 is the last start that still fills 100 entries.
        first = std::min(first, programmes->size() - limit);
        // The tail goes first, while first still counts from the original beginning.
        programmes->erase(programmes->begin() + std::ptrdiff_t(first + limit), programmes->end());
        programmes->erase(programmes->begin(), programmes->begin() + std::ptrdiff_t(first));
    }
    return makeSharedList(std::move(*programmes));
}

QCoro::Task<void> EpgProvider::loadEpg(SourcePtr source, long long streamId, std::string epgChannelId,
                                       std::string name) {
    // A held entry blocks the request even when it is empty, and the loading mark stops a second
    // row of the same channel from asking again meanwhile.
    if (!source || _programsByStream.contains(streamId) || _loadingStreams.contains(streamId))
        co_return;
    if (auto stored = _stored(epgChannelId, name, 0, kRowAhead, kRowEntries)) {
        _programsByStream[streamId] = std::move(*stored);
        notify();
        co_return;
    }
    _loadingStreams.insert(streamId);
    notify();

    const std::uint64_t generation = _generation;
    SharedList<EpgProgram> guide;
    try {
        guide = makeSharedList(co_await source->channelGuide(streamId, 20));
    } catch (...) {
        // Time-outs, network failures and malformed answers all show as "no guide", and are not
        // asked for again until the holder is cleared.
        logDroppedFailure(lcHolders(), "a channel row's guide");
        guide = emptySharedList<EpgProgram>();
    }
    // Cleared meanwhile: the emptied cache and any newer request for this channel stay as they are.
    if (generation != _generation)
        co_return;
    _programsByStream[streamId] = std::move(guide);
    _loadingStreams.erase(streamId);
    notify();
}

QCoro::Task<SharedList<EpgProgram>> EpgProvider::fetchFullEpg(SourcePtr source, long long streamId,
                                                              std::string epgChannelId, std::string name) {
    if (!source)
        co_return programsFor(streamId);
    // Held programmes are not a reason to skip this, since a row may have stored only its shorter
    // list.
    if (auto stored = _stored(epgChannelId, name, kSheetBehind, kSheetAhead, kSheetEntries)) {
        _programsByStream[streamId] = *stored;
        notify();
        co_return *stored;
    }
    const std::uint64_t generation = _generation;
    SharedList<EpgProgram> guide;
    try {
        guide = makeSharedList(co_await source->channelGuide(streamId, 100));
    } catch (...) {
        // The sheet keeps showing the guide held before.
        logDroppedFailure(lcHolders(), "a guide sheet's guide");
    }
    // Null means the request failed; an empty answer is a list and does replace the one held.
    if (!guide)
        co_return programsFor(streamId);
    if (generation == _generation) {
        _programsByStream[streamId] = guide;
        notify();
    }
    // After a clear the caller still gets the guide it waited for, though it is not cached.
    co_return guide;
}

std::optional<EpgProgram> EpgProvider::nowPlaying(long long streamId) const {
    const auto found = _programsByStream.find(streamId);
    if (found == _programsByStream.end())
        return std::nullopt;
    // The first match in list order wins if programmes overlap.
    for (const EpgProgram& program : *found->second)
        if (program.isNow())
            return program;
    return std::nullopt;
}

SharedList<EpgProgram> EpgProvider::programsFor(long long streamId) const {
    const auto found = _programsByStream.find(streamId);
    return found == _programsByStream.end() ? emptySharedList<EpgProgram>() : found->second;
}

void EpgProvider::clear() {
    ++_generation;
    _programsByStream = {};
    _loadingStreams = {};
    notify();
}

void EpgProvider::loadEpg(const QVariant& source, qint64 streamId, const QString& epgChannelId,
                          const QString& name) {
    [[maybe_unused]] auto running =
        loadEpg(sourceFromVariant(source), streamId, epgChannelId.toStdString(), name.toStdString());
}

void EpgProvider::fetchFullEpg(const QVariant& source, qint64 streamId, const QString& epgChannelId,
                               const QString& name) {
    [[maybe_unused]] auto running =
        fetchFullEpg(sourceFromVariant(source), streamId, epgChannelId.toStdString(), name.toStdString());
}

QVariant EpgProvider::nowPlayingInfo(qint64 streamId) const {
    const auto program = nowPlaying(streamId);
    // An invalid QVariant reaches QML as undefined, which tells "nothing on now" from a programme.
    return program ? QVariant(programMap(*program)) : QVariant();
}

RecordListModel* EpgProvider::programsModel(qint64 streamId) {
    auto* model = new EpgProgramListModel;
    // The getter captures the channel's id, not its list, so the model reads whichever list is
    // held at the time, and an empty one after a clear.
    model->follow(this, [this, streamId] { return programsFor(streamId); });
    return model;
}
