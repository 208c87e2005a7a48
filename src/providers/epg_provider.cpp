#include "providers/epg_provider.h"

#include "core/logging.h"
#include "services/xtream_api.h"

EpgProvider::EpgProvider(QObject* parent) : QObject(parent) {}

void EpgProvider::notify() {
    ++_revision;
    emit changed();
}

QCoro::Task<void> EpgProvider::loadEpg(ApiPtr api, long long streamId) {
    if (!api || _programsByStream.contains(streamId) || _loadingStreams.contains(streamId))
        co_return;
    _loadingStreams.insert(streamId);
    notify();

    const std::uint64_t generation = _generation;
    SharedList<EpgProgram> guide;
    try {
        guide = makeSharedList(co_await api->getShortEpg(streamId));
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

QCoro::Task<SharedList<EpgProgram>> EpgProvider::fetchFullEpg(ApiPtr api, long long streamId) {
    if (!api)
        co_return programsFor(streamId);
    const std::uint64_t generation = _generation;
    SharedList<EpgProgram> guide;
    try {
        guide = makeSharedList(co_await api->getShortEpg(streamId, 100));
    } catch (...) {
        // The sheet keeps showing the guide held before.
        logDroppedFailure(lcHolders(), "a guide sheet's guide");
    }
    if (!guide)
        co_return programsFor(streamId);
    if (generation == _generation) {
        _programsByStream[streamId] = guide;
        notify();
    }
    co_return guide;
}

std::optional<EpgProgram> EpgProvider::nowPlaying(long long streamId) const {
    const auto found = _programsByStream.find(streamId);
    if (found == _programsByStream.end())
        return std::nullopt;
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

void EpgProvider::loadEpg(const QVariant& api, qint64 streamId) {
    [[maybe_unused]] auto running = loadEpg(apiFromVariant(api), streamId);
}

void EpgProvider::fetchFullEpg(const QVariant& api, qint64 streamId) {
    [[maybe_unused]] auto running = fetchFullEpg(apiFromVariant(api), streamId);
}

QVariant EpgProvider::nowPlayingInfo(qint64 streamId) const {
    const auto program = nowPlaying(streamId);
    return program ? QVariant(programMap(*program)) : QVariant();
}

RecordListModel* EpgProvider::programsModel(qint64 streamId) {
    auto* model = new EpgProgramListModel;
    model->follow(this, [this, streamId] { return programsFor(streamId); });
    return model;
}
