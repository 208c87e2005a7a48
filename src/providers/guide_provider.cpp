/*
 * Downloads a programme guide into a local file and answers programme queries from that file. The
 * constructor opens whatever is already stored; start() then fetches at once and arms a timer,
 * both leading to sync(). While sync() awaits the background job, progress is queued back to this
 * object and shown through status(). A successful job is followed by _reopen(), which renews
 * store, summary and channel mapping together. Queries go from a catalogue channel through the
 * mapping to a key, and from the key to rows of the store.
 */
#include "providers/guide_provider.h"

#include "services/app_paths.h"
#include "services/guide/guide_job.h"
#include "services/source.h"

#include <QDateTime>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

GuideProvider::GuideProvider(QString guidePath, QObject* parent)
    : QObject(parent), _path(guidePath.isEmpty() ? GuideStore::pathIn(dataDirectory().toStdString())
                                                 : guidePath.toStdString()) {
    _refresh.setInterval(std::chrono::hours(kRefreshHours));
    // status() is built from values announced by both signals, so each of them must also refresh
    // the status line.
    connect(this, &GuideProvider::changed, this, &GuideProvider::statusChanged);
    connect(this, &GuideProvider::progressChanged, this, &GuideProvider::statusChanged);
    connect(&_refresh, &QTimer::timeout, this, [this] {
        if (_source)
            sync(_source);
    });
    // An unreadable file must not stop construction: the error becomes the status text, and a
    // later successful fetch opens the file again.
    try {
        _reopen();
    } catch (const std::exception& e) {
        _lastError = QString::fromStdString(e.what());
    }
}

GuideProvider::~GuideProvider() {
    // The flag is shared with the job, so it remains valid after this object is gone.
    if (_cancel)
        _cancel->store(true);
}

void GuideProvider::_reopen() {
    // The store is assigned first because the other two are derived from it. If open() throws, the
    // previous store, summary and mapping all stay; a null store gives an empty summary and
    // mapping.
    _store = GuideStore::open(_path);
    _summary = _store ? _store->summary() : GuideSummary{};
    _mapping = _store ? GuideMapping(_store->channels()) : GuideMapping();
}

void GuideProvider::_notify() {
    ++_revision;
    emit changed();
}

void GuideProvider::start(SourcePtr source) {
    _source = std::move(source);
    _refresh.start();
    // Uses the member, since the parameter has been moved from.
    sync(_source);
}

void GuideProvider::stop() {
    _source.reset();
    _refresh.stop();
    // This only asks the job to end. sync() clears `_syncing` and `_cancel` when the job returns.
    if (_cancel)
        _cancel->store(true);
}

void GuideProvider::syncNow(const QVariant& source) {
    if (auto pointer = sourceFromVariant(source))
        sync(pointer);
}

QString GuideProvider::status() const {
    if (_syncing)
        return QStringLiteral("Updating guide… ") +
               (_percent >= 0 ? QString::number(_percent) + QStringLiteral(" %")
                              : QString::number(double(_received) / 1048576, 'f', 1) + QStringLiteral(" MB"));
    return _lastError.isEmpty() ? QString() : QStringLiteral("Guide: ") + _lastError;
}

void GuideProvider::_onProgress(qint64 received, qint64 total) {
    _received = received;
    // Integer division rounds down: 3,500,000 of 8,000,000 bytes gives 43. The cap covers more
    // bytes arriving than were announced, and a total of zero or less gives -1, which makes
    // status() show megabytes, such as 1.5 MB for 1,572,864 bytes.
    _percent = total > 0 ? int(std::min<qint64>(100, received * 100 / total)) : -1;
    emit progressChanged();
}

QCoro::Task<void> GuideProvider::sync(SourcePtr source) {
    if (_syncing || !source)
        co_return;
    const std::vector<std::string> addresses = source->guideAddresses();
    if (addresses.empty())
        co_return;
    // Set before the first suspension, so an overlapping call returns at the guard. The counters
    // are reset before the notification, so that the last fetch's percentage does not show.
    _syncing = true;
    _received = 0;
    _percent = -1;
    _notify();
    QDir().mkpath(QFileInfo(QString::fromStdString(_path)).absolutePath());
    // Each fetch has its own flag. The local copy serves the job and identifies this fetch when it
    // returns.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    _cancel = cancel;
    // Progress comes from the worker thread; it is handed to this thread, throttled by the
    // network layer's own progress steps.
    QPointer<GuideProvider> self(this);
    GuideProgressCallback progress = [self](std::int64_t received, std::int64_t total) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, received, total] {
                if (self)
                    self->_onProgress(received, total);
            },
            Qt::QueuedConnection);
    };
    // The source's first guide; more guides of one source are not read yet.
    const std::string url = addresses.front();
    const std::string path = _path;
    GuideIngestOptions options = _options;
    // The guide comes from the source: it is trusted as the source's own requests are.
    options.pin = source->pin();
    // Held in a local, because the provider may be gone by the time the job fails.
    QString failure;
    try {
        co_await ingestGuideInBackground(url, path, options, progress, cancel);
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    }
    if (!self)
        co_return;
    // Cleared only while the member still holds this fetch's flag.
    if (_cancel == cancel)
        _cancel.reset();
    _syncing = false;
    _lastError = failure;
    // Only a successful fetch reopens the file; after a failure the store already open goes on
    // answering. An error while reopening is reported in the same way as a failed fetch.
    if (failure.isEmpty()) {
        try {
            _reopen();
        } catch (const std::exception& e) {
            _lastError = QString::fromStdString(e.what());
        }
    }
    _notify();
}

std::optional<std::string> GuideProvider::channelKey(const std::string& epgChannelId,
                                                     const std::string& name) const {
    return _mapping.channelKey(epgChannelId, name);
}

std::optional<std::vector<EpgProgram>> GuideProvider::coveredProgrammes(const std::string& epgChannelId,
                                                                        const std::string& name,
                                                                        std::int64_t from,
                                                                        std::int64_t to) const {
    const std::optional<std::string> key = channelKey(epgChannelId, name);
    if (!key)
        return std::nullopt;
    // A covered channel with no programmes in the range gives an empty list, not nullopt, so
    // callers can tell "nothing on" from "not covered".
    return programmes(*key, from, to);
}

std::vector<EpgProgram> GuideProvider::programmes(const std::string& channelKey, std::int64_t from,
                                                  std::int64_t to) const {
    std::vector<EpgProgram> out;
    if (!_store)
        return out;
    std::vector<StoredProgramme> rows;
    try {
        rows = _store->window(channelKey, from, to);
    } catch (const GuideException&) {
        return out; // a damaged file reads as no guide; the next fetch replaces it
    }
    // The rows are local, so their texts can be moved out. Epoch seconds become local times for
    // display.
    for (auto& p : rows)
        out.emplace_back(std::move(p.title), std::move(p.description),
                         QDateTime::fromSecsSinceEpoch(p.start).toLocalTime(),
                         QDateTime::fromSecsSinceEpoch(p.stop).toLocalTime());
    return out;
}
