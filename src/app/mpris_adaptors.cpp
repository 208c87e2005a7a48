/*
 * Passes D-Bus property reads and method calls on to the MediaSession and holds no playback state
 * of its own.
 */
#include "mpris_adaptors.h"
#include "mpris_service.h"

// The session is also the QObject parent and deletes the adaptor, so the stored pointer needs no
// check.
MprisRootAdaptor::MprisRootAdaptor(MediaSession* session)
    : QDBusAbstractAdaptor(session), _session(session) {}

void MprisRootAdaptor::Raise() {
    _session->raise();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaSession* session)
    : QDBusAbstractAdaptor(session), _session(session) {
    // Signal to signal: a jump reported by the session goes out on the bus unchanged.
    connect(session, &MediaSession::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const {
    return _session->playbackStatus();
}
QVariantMap MprisPlayerAdaptor::metadata() const {
    return _session->metadata();
}
qlonglong MprisPlayerAdaptor::position() const {
    return _session->positionUs();
}
bool MprisPlayerAdaptor::canPlay() const {
    return _session->canPlay();
}
bool MprisPlayerAdaptor::canSeek() const {
    return _session->canSeek();
}

void MprisPlayerAdaptor::Pause() {
    _session->pause();
}
void MprisPlayerAdaptor::PlayPause() {
    _session->playPause();
}
void MprisPlayerAdaptor::Stop() {
    _session->stop();
}
void MprisPlayerAdaptor::Play() {
    _session->play();
}
void MprisPlayerAdaptor::Seek(qlonglong Offset) {
    _session->seek(Offset);
}

// The track path goes along so that the session can ignore a request for another track.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    _session->setPosition(TrackId.path(), Position);
}
