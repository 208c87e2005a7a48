#pragma once

#include "models/epg.h"
#include "providers/shared_list.h"
#include "services/guide/guide_ingest.h"
#include "services/guide/guide_mapping.h"
#include "services/guide/guide_store.h"
#include "services/source.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>

// The panel's full guide: fetched in the background after login, every 12 hours and on demand,
// stored in its own file, and read back for the channels it covers. Never fails to its callers: a
// failed fetch keeps the stored guide and says why in `lastError`.
class GuideProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    // Counts and times reach QML as numbers (doubles): its tools know no 64-bit integer type.
    Q_PROPERTY(double receivedBytes READ receivedBytes NOTIFY progressChanged)
    Q_PROPERTY(int percent READ percent NOTIFY progressChanged) // -1 while the length is unknown
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(double storedAt READ storedAt NOTIFY changed) // epoch seconds, 0 without a guide
    Q_PROPERTY(double programmeCount READ programmeCount NOTIFY changed)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The line the guide screen and Settings show: "Updating guide… 42 %" (MB while the length is
    // unknown), "Guide: <why the last fetch failed>", or nothing.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    static constexpr int kRefreshHours = 12;

    // `guidePath`: where the guide file lives (empty: the data folder's guide).
    explicit GuideProvider(QString guidePath = {}, QObject* parent = nullptr);
    ~GuideProvider() override;

    // After login: fetch now and then every 12 hours with this client's account.
    void start(SourcePtr source);
    // On disconnect: the fetch in flight is abandoned, no more are scheduled; the stored guide stays.
    void stop();
    // Fetches now (unless a fetch is running). Never fails.
    QCoro::Task<void> sync(SourcePtr source);
    Q_INVOKABLE void syncNow(const QVariant& source);

    // The stored guide channel of a catalogue channel, when the guide covers it.
    std::optional<std::string> channelKey(const std::string& epgChannelId, const std::string& name) const;
    // Programmes of a stored channel overlapping [from, to), as guide entries.
    std::vector<EpgProgram> programmes(const std::string& channelKey, std::int64_t from,
                                       std::int64_t to) const;
    // A catalogue channel's programmes overlapping [from, to), or nothing when the guide does not
    // cover it (what the short-guide holder reads before asking the panel).
    std::optional<std::vector<EpgProgram>> coveredProgrammes(const std::string& epgChannelId,
                                                             const std::string& name, std::int64_t from,
                                                             std::int64_t to) const;
    const GuideStore* store() const { return _store.get(); }
    // Where the guide file is, for readers with connections of their own.
    const std::string& path() const { return _path; }

    bool syncing() const { return _syncing; }
    qint64 receivedBytes() const { return _received; }
    int percent() const { return _percent; }
    QString lastError() const { return _lastError; }
    qint64 storedAt() const { return _summary.storedAt; }
    qint64 programmeCount() const { return _summary.programmes; }
    int revision() const { return _revision; }
    QString status() const;

    void setIngestOptions(GuideIngestOptions options) { _options = options; }

signals:
    void changed();
    void progressChanged();
    void statusChanged();

private:
    void _reopen();
    void _notify();
    void _onProgress(qint64 received, qint64 total);

    std::string _path;
    GuideIngestOptions _options;
    std::unique_ptr<GuideStore> _store;
    GuideMapping _mapping;
    GuideSummary _summary;
    SourcePtr _source;
    QTimer _refresh;
    std::shared_ptr<std::atomic<bool>> _cancel;
    bool _syncing = false;
    qint64 _received = 0;
    int _percent = -1;
    QString _lastError;
    int _revision = 0;
};
