/*
 * Publishes a player page's state on the session bus and carries the desktop's commands back to
 * the player. Registration waits for both a controller and the completed QML object, and is undone
 * when the controller goes. Changes of the controller, artwork or programme run through
 * _announceChanges(), which compares fresh properties with those last announced, sends the
 * difference and then looks for a jump in position. Play and seek commands first ask canPlay() or
 * canSeek(), which also rule out a null controller.
 */
#include "mpris_service.h"
#include "mpris_adaptors.h"

#include "app_setup.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdlib>

using std::chrono::milliseconds;

namespace {

// A position further than this from where playback would have carried it is a seek.
constexpr qlonglong seekToleranceUs = 1'500'000;

// The counter is shared by the sessions of this process: the first path ends in /track/1, the next
// in /track/2, so a new page shows clients a new track.
QString nextTrackId() {
    static std::atomic<int> counter{0};
    return QStringLiteral("/org/orvplayer/OrvPlayer/track/%1").arg(++counter);
}

} // namespace

MediaSession::MediaSession(QObject* parent) : QObject(parent), _trackId(nextTrackId()) {
    // Both adaptors become children of this object, which deletes them; ExportAdaptors finds them
    // there at registration.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

MediaSession::~MediaSession() {
    _unregister();
}

void MediaSession::setController(PlayerController* controller) {
    if (_controller == controller)
        return;
    // Otherwise the old controller would go on triggering announcements, and its destruction would
    // unregister the session from under the new one.
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    _controller = controller;
    if (_controller) {
        connect(_controller, &PlayerController::changed, this, &MediaSession::_announceChanges);
        connect(_controller, &PlayerController::progressChanged, this, &MediaSession::_announceChanges);
        // The QPointer clears itself when the controller dies, but the bus name has to be given
        // back explicitly.
        connect(_controller, &QObject::destroyed, this, &MediaSession::_unregister);
    }
    emit controllerChanged();
    // When one controller replaces another the name is already held, so _register() returns at
    // once and the registration stays.
    if (_controller)
        _register();
    else
        _unregister();
}

void MediaSession::setArtUrl(const QString& url) {
    if (_artUrl == url)
        return;
    _artUrl = url;
    emit metadataInputChanged();
    _announceChanges();
}

void MediaSession::setProgramme(const QString& programme) {
    if (_programme == programme)
        return;
    _programme = programme;
    emit metadataInputChanged();
    _announceChanges();
}

void MediaSession::setWindow(QWindow* window) {
    if (_window == window)
        return;
    _window = window;
    emit windowChanged();
}

// QML may set the controller before the artwork or programme. classBegin() clears _complete, so
// registration waits until here and the first published values include all of them.
void MediaSession::componentComplete() {
    _complete = true;
    _register();
}

// ---- Bus registration ----

void MediaSession::_register() {
    // Both setController() and componentComplete() call this; whichever supplies the last
    // condition gets through, and a name already held makes a further call do nothing.
    if (!_busName.isEmpty() || !_controller || !_complete)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The object first, so that it answers as soon as the name appears.
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors))
        return;
    QString name = preferredBusName();
    // If the plain name is taken, process 4321 asks for the same name with .instance4321 appended.
    // If that fails too, the object is withdrawn, so it does not stay exported without a name.
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            bus.unregisterObject(QString::fromLatin1(objectPath));
            return;
        }
    }
    _busName = name;
    // The baseline for later comparisons: only what differs from this moment on is announced.
    _announced = _playerProperties();
    emit registrationChanged();
}

void MediaSession::_unregister() {
    // Can run twice for one session, when the controller is destroyed and again in the destructor;
    // the empty name ends the second run.
    if (_busName.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The reverse of registering: the name goes first, so it is not held while the object is
    // already gone.
    bus.unregisterService(_busName);
    bus.unregisterObject(QString::fromLatin1(objectPath));
    _busName.clear();
    emit registrationChanged();
}

// ---- What is published ----

QString MediaSession::displayTitle(const QString& title, bool isLive, const QString& programme) {
    // For a live channel, title "News" and programme " Weather " give "News - Weather"; a blank
    // programme leaves just "News".
    if (isLive && !programme.trimmed().isEmpty())
        return title + QStringLiteral(" - ") + programme.trimmed();
    return title;
}

QString MediaSession::publishableArtUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isPictureAddress(parsed))
        return {};
    // Anything of the address may carry a secret of the account (a token, a password parameter,
    // user information): what the desktop sees is where the picture is, not how it was asked for.
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

QString MediaSession::playbackStatus() const {
    // Checked before the loading state, so a failed or unmounted player reads as Stopped even
    // while it is loading.
    if (!_controller || _controller->hasError() || !_controller->isMounted())
        return QStringLiteral("Stopped");
    // Opening or waiting for data counts as playing: playback goes on by itself.
    if (_controller->isPlaying() || _controller->isLoading())
        return QStringLiteral("Playing");
    return QStringLiteral("Paused");
}

QVariantMap MediaSession::metadata() const {
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(_trackId)));
    // Without a controller the track id is the only entry.
    if (!_controller)
        return map;
    map.insert(QStringLiteral("xesam:title"),
               displayTitle(_controller->title(), _controller->isLive(), _programme));
    // Milliseconds become microseconds: 1,200,000 ms, twenty minutes, gives 1,200,000,000. Where
    // seeking is not possible the length is left out.
    if (canSeek())
        map.insert(QStringLiteral("mpris:length"), qlonglong(_controller->durationMs() * 1000));
    const QString art = publishableArtUrl(_artUrl);
    if (!art.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), art);
    return map;
}

qlonglong MediaSession::positionUs() const {
    return _controller ? qlonglong(_controller->positionMs() * 1000) : 0;
}

bool MediaSession::canPlay() const {
    return _controller && _controller->hasPlayer() && !_controller->hasError();
}

// Films only: a live stream's time line is not the programme's.
bool MediaSession::canSeek() const {
    return canPlay() && _controller->showTimeRow();
}

QVariantMap MediaSession::_playerProperties() const {
    // A player property that can change must be listed here, or _announceChanges() will not notice
    // it.
    return {{QStringLiteral("PlaybackStatus"), playbackStatus()},
            {QStringLiteral("Metadata"), metadata()},
            {QStringLiteral("CanPlay"), canPlay()},
            {QStringLiteral("CanPause"), canPlay()},
            {QStringLiteral("CanSeek"), canSeek()}};
}

void MediaSession::_announceChanges() {
    if (_busName.isEmpty())
        return;
    const QVariantMap now = _playerProperties();
    QVariantMap changed;
    // A key not announced before yields an invalid variant from value(), so it counts as changed.
    for (auto it = now.begin(); it != now.end(); ++it)
        if (_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    _announced = now;
    if (!changed.isEmpty()) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // The arguments follow the standard signal: interface name, changed values, and names of
        // invalidated properties. The last list is empty because new values are sent along.
        signal << QString::fromLatin1(playerInterface) << changed << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }

    // Position changes are not announced; a jump is (Seeked), from here or from the page's own keys.
    const qlonglong position = positionUs();
    const bool playing = _controller && _controller->isPlaying();
    // A last position of -1 means none has been recorded yet, so the first call has nothing to
    // compare with.
    if (canSeek() && _lastPositionUs >= 0) {
        // Last seen at 10 s while playing, 2 s ago, the position should be 12 s. Finding 12.8 s is
        // within the tolerance; finding 40 s is a seek. When it was not playing, the last position
        // itself is expected.
        const qlonglong expected =
            _lastPositionUs + (_lastPlaying ? qlonglong(_sinceLastPosition.elapsed()) * 1000 : 0);
        if (std::llabs(position - expected) > seekToleranceUs)
            emit seeked(position);
    }
    // Recorded on each pass, jump or not, so small differences do not add up to a false seek.
    _lastPositionUs = position;
    _lastPlaying = playing;
    _sinceLastPosition.start();
}

// ---- Operations ----

void MediaSession::play() {
    if (canPlay() && !_controller->isPlaying())
        _controller->videoPlayer()->play();
}

void MediaSession::pause() {
    if (canPlay())
        _controller->videoPlayer()->pause();
}

void MediaSession::playPause() {
    if (canPlay())
        _controller->_playOrPause();
}

// The page has no stopped state: stopping leaves the player, as the back key does.
void MediaSession::stop() {
    if (_controller)
        emit _controller->closeRequested();
}

void MediaSession::seek(qlonglong offsetUs) {
    if (!canSeek())
        return;
    const qlonglong length = qlonglong(_controller->durationMs() * 1000);
    // At 100 s of a 120 s film, +30 s gives 130 s and is ignored, while -150 s gives -50 s and
    // becomes 0.
    qlonglong target = positionUs() + offsetUs;
    // Past the end would mean the next track, and there is none.
    if (target > length)
        return;
    if (target < 0)
        target = 0;
    _controller->videoPlayer()->seekTo(milliseconds(target / 1000));
}

void MediaSession::setPosition(const QString& trackId, qlonglong positionUs) {
    // A client may still hold the id of an earlier track; its request must not move this one.
    if (!canSeek() || trackId != _trackId)
        return;
    // Unlike in seek(), a negative position is ignored, not moved to 0. Both ends of the range are
    // accepted.
    if (positionUs < 0 || positionUs > qlonglong(_controller->durationMs() * 1000))
        return;
    _controller->videoPlayer()->seekTo(milliseconds(positionUs / 1000));
}

void MediaSession::raise() {
    if (!_window)
        return;
    // Clears only the minimised flag, so a maximised or full-screen window keeps that state.
    _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
    _window->setVisible(true);
    _window->raise();
    _window->requestActivate();
}
