#pragma once

#include "models/epg.h"
#include "providers/list_models.h"
#include "providers/shared_list.h"
#include "services/source.h"

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

    // Reads a channel's programmes overlapping [from, to) (epoch seconds) from the stored full
    // guide, by its guide id or else its name; nothing when the stored guide does not cover it.
    using StoredGuide = std::function<std::optional<std::vector<EpgProgram>>(
        const std::string& epgChannelId, const std::string& name, std::int64_t from, std::int64_t to)>;
    // With a stored guide, channels it covers are read from it and the panel is not asked.
    void setStoredGuide(StoredGuide storedGuide) { _storedGuide = std::move(storedGuide); }

    const ProgramCache& programsByStream() const { return _programsByStream; }
    const std::unordered_set<long long>& loadingStreams() const { return _loadingStreams; }

    // The channel row's guide (20 entries). Never fails.
    QCoro::Task<void> loadEpg(SourcePtr source, long long streamId, std::string epgChannelId = {},
                              std::string name = {});
    // The guide sheet's longer guide (100 entries), replacing what is held. On failure the held guide
    // (or an empty one) is returned and nothing changes. Never fails.
    QCoro::Task<SharedList<EpgProgram>> fetchFullEpg(SourcePtr source, long long streamId,
                                                     std::string epgChannelId = {}, std::string name = {});
    // The first held programme on now, by the clock at the call.
    std::optional<EpgProgram> nowPlaying(long long streamId) const;
    SharedList<EpgProgram> programsFor(long long streamId) const;
    Q_INVOKABLE bool isLoading(qint64 streamId) const { return _loadingStreams.contains(streamId); }
    Q_INVOKABLE void clear();

    // For QML: `source` is ServerProvider.source; when it is undefined nothing happens.
    // `epgChannelId` and `name` find the channel in the stored full guide.
    Q_INVOKABLE void loadEpg(const QVariant& source, qint64 streamId, const QString& epgChannelId = {},
                             const QString& name = {});
    Q_INVOKABLE void fetchFullEpg(const QVariant& source, qint64 streamId, const QString& epgChannelId = {},
                                  const QString& name = {});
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
    // The stored guide's programmes of the channel around now, at most `limit`, or nothing.
    std::optional<SharedList<EpgProgram>> _stored(const std::string& epgChannelId, const std::string& name,
                                                  std::int64_t before, std::int64_t after,
                                                  std::size_t limit) const;

    StoredGuide _storedGuide;

    ProgramCache _programsByStream;
    std::unordered_set<long long> _loadingStreams;
    // Bumped by clear: requests that started before it end without touching the emptied state.
    std::uint64_t _generation = 0;
    int _revision = 0;
};
