/*
 * Loads and saves the viewer's audio and subtitle languages through jobs on the store thread,
 * logging failures instead of passing them on.
 */
#include "player/stored_track_languages.h"

#include "core/logging.h"
#include "services/preferences_store.h"
#include "services/store_thread.h"

#include <QCoro/QCoroFuture>

namespace {

// remember() drops the returned task, so an exception from the job has to end here in the log; no
// caller would see it.
QCoro::Task<void> write(QFuture<void> job) {
    try {
        co_await job;
    } catch (...) {
        logDroppedFailure(lcPlayer(), "keeping the chosen track languages");
    }
}

} // namespace

QCoro::Task<TrackLanguages> StoredTrackLanguages::load() {
    QFuture<TrackLanguages> job = _thread.run([](StoreThread::Session& session) {
        PreferencesStore& store = session.store();
        return TrackLanguages{store.getString(audioKey).value_or(""),
                              store.getString(subtitleKey).value_or("")};
    });
    try {
        co_return co_await job;
    } catch (...) {
        logDroppedFailure(lcPlayer(), "reading the chosen track languages");
    }
    // Reached only after a failed read: the awaiting caller gets default languages, not an
    // exception.
    co_return TrackLanguages{};
}

void StoredTrackLanguages::remember(MediaTrackKind kind, const std::string& language) {
    write(_thread.setString(kind == MediaTrackKind::audio ? audioKey : subtitleKey, language));
}
