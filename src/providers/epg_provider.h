#pragma once

#include "models/epg.h"
#include "providers/list_models.h"
#include "providers/shared_list.h"

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

// The short programme guide of every live channel asked for. Many channel rows ask at once as they
// are built, so a channel is asked for once while its request runs and never again once held; a
// failed request is held as an empty guide.
class EpgProvider : public QObject {
    Q_OBJECT
    // Counts notifications, so a QML binding that calls nowPlayingInfo() can depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    using ProgramCache = std::unordered_map<long long, SharedList<EpgProgram>>;

    explicit EpgProvider(QObject* parent = nullptr);

    const ProgramCache& programsByStream() const { return _programsByStream; }
    const std::unordered_set<long long>& loadingStreams() const { return _loadingStreams; }

    // The channel row's guide (20 entries). Never fails.
    QCoro::Task<void> loadEpg(ApiPtr api, long long streamId);
    // The guide sheet's longer guide (100 entries), replacing what is held. On failure the held guide
    // (or an empty one) is returned and nothing changes. Never fails.
    QCoro::Task<SharedList<EpgProgram>> fetchFullEpg(ApiPtr api, long long streamId);
    // The first held programme on now, by the clock at the call.
    std::optional<EpgProgram> nowPlaying(long long streamId) const;
    SharedList<EpgProgram> programsFor(long long streamId) const;
    Q_INVOKABLE bool isLoading(qint64 streamId) const { return _loadingStreams.contains(streamId); }
    Q_INVOKABLE void clear();

    // For QML: `api` is ServerProvider.api; when it is undefined nothing happens.
    Q_INVOKABLE void loadEpg(const QVariant& api, qint64 streamId);
    Q_INVOKABLE void fetchFullEpg(const QVariant& api, qint64 streamId);
    // The programme on now as a map (title, description, start, end, isNow, isPast, progress,
    // durationMinutes), or undefined.
    Q_INVOKABLE QVariant nowPlayingInfo(qint64 streamId) const;
    // A new model of one channel's held guide that follows the holder; owned by the caller (QML).
    Q_INVOKABLE RecordListModel* programsModel(qint64 streamId);

    int revision() const { return _revision; }

signals:
    void changed();

private:
    void notify();

    ProgramCache _programsByStream;
    std::unordered_set<long long> _loadingStreams;
    // Bumped by clear: requests that started before it end without touching the emptied state.
    std::uint64_t _generation = 0;
    int _revision = 0;
};
