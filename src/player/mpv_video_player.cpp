#include "player/mpv_video_player.h"

#include "player/stream_failure.h"

#include "core/errors.h"
#include "core/protected_stream.h"
#include "services/http.h"
#include "services/tls_trust.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <mpv/client.h>

#include <cmath>
#include <vector>

Q_LOGGING_CATEGORY(lcMpv, "orv.player.mpv", QtWarningMsg)

namespace {
// How long a failed file waits for the log line that names its cause.
constexpr int causeGrace = 400; // ms

// The last cause a log line named, in whichever player it arrived: FFmpeg's messages go to one
// engine of the process (the first one started), not to the one whose stream failed. Numbered,
// so that a player takes only a cause named after it began opening. UI thread only.
struct NamedCause {
    unsigned long long number = 0;
    std::string text;
};
NamedCause& lastNamedCause() {
    static NamedCause cause;
    return cause;
}
} // namespace

namespace {

// Observed properties, identified by their position in this list (the reply user data).
enum Observed : uint64_t {
    timePos = 1,
    duration,
    pause,
    coreIdle,
    pausedForCache,
    idleActive,
    eofReached,
    trackList
};

// Network transports only: a panel-supplied address must not make the player read local files or
// use mpv's special protocols (edl://, av://, memory://, fd://, ...).
bool isStreamAddress(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    static const QStringList schemes = {
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"), QStringLiteral("rtmps"),
        QStringLiteral("rtsp"), QStringLiteral("rtsps"), QStringLiteral("rtp"),  QStringLiteral("udp"),
        QStringLiteral("srt"),  QStringLiteral("mms"),   QStringLiteral("mmsh")};
    return address.isValid() && !address.host().isEmpty() && schemes.contains(address.scheme().toLower());
}

// Throws the reason the player will not open `url`, if any.
void refuseUnplayable(const std::string& url) {
    if (url == protectedStreamAddress)
        throw OrvException(protectedStreamMessage);
    if (!isStreamAddress(url))
        throw OrvException("Unsupported stream address");
}

// The per-file options that carry a stream's trust. A stream of a host and port with a pinned
// certificate gets the file with the system's authorities plus exactly that certificate, and follows
// no redirect: mpv's HTTP layer would take the same file to wherever a redirect points (another port
// of the host with the same certificate), and the certificate is trusted for its own host and port
// only. Every other stream keeps the player's global setting, the system's authorities alone.
std::vector<std::pair<std::string, std::string>> trustOptionsFor(const std::string& url) {
    if (const auto peer = TlsPeer::ofAddress(QString::fromStdString(url)))
        if (const auto pinned = trusted_certificates::caFileFor(*peer))
            return {{"tls-ca-file", pinned->toStdString()}, {"stream-lavf-o", "max_redirects=0"}};
    return {};
}

// mpv's messages name the addresses it opens, and a stream address carries the credentials in its
// path or query: every address in a message keeps only its scheme, host and port.
QString redactAddresses(QString text) {
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s'"<>]+)"));
    QString out;
    qsizetype at = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += text.mid(at, match.capturedStart() - at);
        out += redactedAddress(match.captured());
        at = match.capturedEnd();
    }
    out += text.mid(at);
    return out;
}

} // namespace

MpvVideoPlayer::MpvVideoPlayer(std::string url, RequestHeaders headers, MpvOptions options)
    : _url(std::move(url)), _headers(std::move(headers)), _options(std::move(options)),
      _events(new MpvPlayerEvents), _drainPosted(std::make_shared<std::atomic<bool>>(false)) {
    mpv_handle* raw = mpv_create();
    if (!raw) {
        // mpv_create fails mainly when LC_NUMERIC is not "C" (see the class comment).
        _createError = "The video player could not be created";
        return;
    }
    _handle = std::shared_ptr<mpv_handle>(raw, [](mpv_handle* h) { mpv_terminate_destroy(h); });

    std::vector<std::pair<const char*, std::string>> settings = {
        {"vo", _options.vo},
        {"idle", "yes"},      // the handle outlives each file
        {"keep-open", "yes"}, // at the end keep the last frame and position instead of unloading
        {"pause", "yes"},     // open paused: a resume seek lands before the first frame plays
        {"ytdl", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        // Without a sound device the film still plays on its audio track (silently) instead of
        // dropping it: the track stays selected and the picker marks it.
        {"audio-fallback-to-null", "yes"},
        // Every stream address carries the credentials: check the server's certificate.
        {"tls-verify", "yes"},
        // Loading another channel (or closing) cancels the previous stream's reads at once instead
        // of giving them 0.1 s to end by themselves: a live HLS stream waiting for its next
        // playlist reload held every channel change for up to 0.2 s.
        {"demuxer-termination-timeout", "0"},
        // Frames reach the render API at their display time instead of up to 50 ms early with
        // mpv_render_context_render() blocking the window's render thread until then: that thread
        // draws the whole page, and the UI thread waits for it at every scene-graph sync.
        {"video-timing-offset", "0"},
    };
    // Streams are checked against the system's authorities alone (when the system has no such file,
    // the TLS library's own store); a pinned certificate is added per stream (see loadFile).
    if (QFile::exists(QString::fromUtf8(systemCaBundle)))
        settings.push_back({"tls-ca-file", systemCaBundle});
    if (!_options.ao.empty())
        settings.push_back({"ao", _options.ao});

    std::vector<std::string> extraHeaders;
    for (const auto& [name, value] : _headers) {
        if (QString::fromStdString(name).compare(QStringLiteral("User-Agent"), Qt::CaseInsensitive) == 0)
            settings.push_back({"user-agent", value});
        else
            extraHeaders.push_back(name + ": " + value);
    }
    for (const auto& [name, value] : settings) {
        if (const int rc = mpv_set_option_string(raw, name, value.c_str()); rc < 0) {
            _createError =
                std::string("The video player refused its option ") + name + ": " + mpv_error_string(rc);
            return;
        }
    }
    if (!extraHeaders.empty()) {
        std::vector<char*> items;
        for (auto& h : extraHeaders)
            items.push_back(h.data());
        std::vector<mpv_node> nodes(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            nodes[i].format = MPV_FORMAT_STRING;
            nodes[i].u.string = items[i];
        }
        mpv_node_list list{int(nodes.size()), nodes.data(), nullptr};
        mpv_node node;
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        if (const int rc = mpv_set_option(raw, "http-header-fields", MPV_FORMAT_NODE, &node); rc < 0) {
            _createError =
                std::string("The video player refused the request headers: ") + mpv_error_string(rc);
            return;
        }
    }
    // mpv's own messages only when this category's debug output is switched on; they may name the
    // address, so they are never logged by default. Its errors are always read: they say why a
    // stream could not be opened (only that cause is kept; an HTTP status comes as a warning).
    mpv_request_log_messages(raw, lcMpv().isDebugEnabled() ? "v" : "warn");
    if (const int rc = mpv_initialize(raw); rc < 0) {
        _createError = std::string("The video player could not start: ") + mpv_error_string(rc);
        return;
    }
    const std::pair<const char*, mpv_format> observed[] = {
        {"time-pos", MPV_FORMAT_DOUBLE},
        {"duration", MPV_FORMAT_DOUBLE},
        {"pause", MPV_FORMAT_FLAG},
        {"core-idle", MPV_FORMAT_FLAG},
        {"paused-for-cache", MPV_FORMAT_FLAG},
        {"idle-active", MPV_FORMAT_FLAG},
        {"eof-reached", MPV_FORMAT_FLAG},
        {"track-list", MPV_FORMAT_NODE},
    };
    uint64_t id = Observed::timePos;
    for (const auto& [name, format] : observed) {
        if (const int rc = mpv_observe_property(raw, id++, name, format); rc < 0) {
            _createError =
                std::string("The video player could not follow ") + name + ": " + mpv_error_string(rc);
            return;
        }
    }

    // The callback runs on one of mpv's threads: it only posts one queued drain, never calls mpv.
    struct Wakeup {
        MpvPlayerEvents* events;
        std::shared_ptr<std::atomic<bool>> posted;
        MpvVideoPlayer* player;
    };
    auto* wakeup = new Wakeup{_events, _drainPosted, this};
    QObject::connect(_events, &QObject::destroyed, [wakeup] { delete wakeup; });
    mpv_set_wakeup_callback(
        raw,
        [](void* data) {
            auto* w = static_cast<Wakeup*>(data);
            if (w->posted->exchange(true))
                return;
            MpvVideoPlayer* player = w->player;
            QMetaObject::invokeMethod(
                w->events, [player] { player->drainEvents(); }, Qt::QueuedConnection);
        },
        wakeup);
}

MpvVideoPlayer::~MpvVideoPlayer() {
    release();
    delete _events;
}

void MpvVideoPlayer::release() {
    if (_released)
        return;
    _released = true;
    _listeners.clear();
    if (_handle) {
        // After this returns mpv makes no further wakeup call (it holds the callback's lock while calling).
        mpv_set_wakeup_callback(_handle.get(), nullptr, nullptr);
        command({"stop"});
        // The handle itself goes when its last owner (a video item's renderer, perhaps) lets go.
        _handle.reset();
    }
    // The wait for the renderer listens for one wakeup; when the renderer has already sent it, a
    // second one would still be queued after the wait has ended and reach its finished coroutine.
    if (_initState == InitState::waitingForRenderer && !_rendererReady)
        emit _events->rendererAttached();
    else if (_initState == InitState::opening)
        settleInitialization(false, "The video player was released");
}

void MpvVideoPlayer::rendererReady() {
    // Once released the wait has had its wakeup (see release()), and nothing is opened any more.
    if (_rendererReady || _released)
        return;
    _rendererReady = true;
    emit _events->rendererAttached();
}

QCoro::Task<void> MpvVideoPlayer::initialize() {
    // Whoever awaits this keeps the player; the frame keeps it too, so that the queued outcome can
    // still reach this coroutine after a release.
    const auto keepAlive = weak_from_this().lock();
    if (_released)
        throw OrvException("The video player was released");
    if (!_handle || !_createError.empty())
        throw OrvException(_createError.empty() ? "The video player could not be created" : _createError);
    if (_initState != InitState::idle)
        throw OrvException("The video player is already initialised");
    refuseUnplayable(_url);

    if (_options.waitForRenderer && !_rendererReady) {
        _initState = InitState::waitingForRenderer;
        // Either the video item attaches its renderer or a release ends the wait.
        co_await qCoro(_events, &MpvPlayerEvents::rendererAttached);
        if (_released)
            throw OrvException("The video player was released");
    }

    _initState = InitState::opening;
    _causesFrom = lastNamedCause().number;
    _endError.reset();
    ++_endGeneration;
    loadFile(_url);
    if (_initState == InitState::failed)
        throw OrvException("The video player could not open the stream");
    const auto outcome = co_await qCoro(_events, &MpvPlayerEvents::settled);
    if (!std::get<0>(outcome))
        throw OrvException(std::get<1>(outcome).toStdString());
}

QCoro::Task<void> MpvVideoPlayer::load(std::string url) {
    const auto keepAlive = weak_from_this().lock();
    if (_released)
        throw OrvException("The video player was released");
    if (!_handle || !_createError.empty())
        throw OrvException(_createError.empty() ? "The video player could not be created" : _createError);
    if (_initState == InitState::idle || _initState == InitState::waitingForRenderer)
        throw OrvException("The video player is not open yet");
    refuseUnplayable(url);

    _url = std::move(url);
    // Nothing of the previous stream is reported while the next one opens.
    _fileLoaded = false;
    _playbackStarted = false;
    _value.errorDescription.reset();
    _tracks.clear();
    _initState = InitState::opening;
    _causesFrom = lastNamedCause().number;
    _endError.reset();
    ++_endGeneration;
    // The new address may be on another host: its trust is its own (see loadFile).
    loadFile(_url);
    if (_initState == InitState::failed)
        throw OrvException("The video player could not open the stream");
    updateValue();
    notifyListeners();
    const auto outcome = co_await qCoro(_events, &MpvPlayerEvents::settled);
    if (!std::get<0>(outcome))
        throw OrvException(std::get<1>(outcome).toStdString());
}

void MpvVideoPlayer::loadFile(const std::string& url) {
    if (!_handle)
        return;
    // loadfile <url> replace [<per-file options>]: the options hold for this file only, so the next
    // file starts from the player's own settings again.
    const auto options = trustOptionsFor(url);
    std::vector<char*> keys;
    std::vector<mpv_node> values(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        keys.push_back(const_cast<char*>(options[i].first.c_str()));
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = const_cast<char*>(options[i].second.c_str());
    }
    mpv_node_list optionList{int(options.size()), values.data(), keys.data()};
    mpv_node args[4];
    const char* words[] = {"loadfile", url.c_str(), "replace"};
    for (int i = 0; i < 3; ++i) {
        args[i].format = MPV_FORMAT_STRING;
        args[i].u.string = const_cast<char*>(words[i]);
    }
    args[3].format = MPV_FORMAT_NODE_MAP;
    args[3].u.list = &optionList;
    mpv_node_list argList{options.empty() ? 3 : 4, args, nullptr};
    mpv_node command;
    command.format = MPV_FORMAT_NODE_ARRAY;
    command.u.list = &argList;
    if (const int rc = mpv_command_node_async(_handle.get(), 0, &command); rc < 0) {
        qCDebug(lcMpv) << "mpv command loadfile refused:" << mpv_error_string(rc);
        if (_initState == InitState::opening)
            _initState = InitState::failed;
    }
}

void MpvVideoPlayer::settleEndError() {
    const int error = *std::exchange(_endError, std::nullopt);
    ++_endGeneration;
    const NamedCause& cause = lastNamedCause();
    const std::string description = cause.number > _causesFrom ? cause.text : mpv_error_string(error);
    if (_initState == InitState::opening)
        settleInitialization(false, description);
    else
        _value.errorDescription = description;
}

void MpvVideoPlayer::settleInitialization(bool ok, std::string error) {
    _initState = ok ? InitState::ready : InitState::failed;
    emit _events->settled(ok, QString::fromStdString(error));
}

int MpvVideoPlayer::addListener(Listener listener) {
    if (_released)
        return 0;
    const int id = _nextListener++;
    _listeners.emplace(id, std::move(listener));
    return id;
}

void MpvVideoPlayer::removeListener(int id) {
    _listeners.erase(id);
}

void MpvVideoPlayer::drainEvents() {
    _drainPosted->store(false);
    if (!_handle)
        return;
    const VideoPlayerValue before = _value;
    const bool errorBefore = _value.errorDescription.has_value();
    const bool endWaiting = _endError.has_value();
    while (_handle) {
        mpv_event* event = mpv_wait_event(_handle.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    // A failed file: its cause may come in a later log line than the event. The failure is told
    // once the cause is known, or after a moment without one.
    if (_endError && lastNamedCause().number > _causesFrom) {
        settleEndError();
    } else if (_endError && !endWaiting) {
        const unsigned generation = _endGeneration;
        const std::weak_ptr<MpvVideoPlayer> weak = weak_from_this();
        QTimer::singleShot(causeGrace, _events, [weak, generation] {
            const auto self = weak.lock();
            if (!self || self->_endGeneration != generation || !self->_endError)
                return;
            self->settleEndError();
            self->updateValue();
            self->notifyListeners();
        });
    }
    updateValue();
    const bool changed = before.position != _value.position || before.duration != _value.duration ||
                         before.isPlaying != _value.isPlaying || before.isBuffering != _value.isBuffering ||
                         errorBefore != _value.errorDescription.has_value() ||
                         before.errorDescription != _value.errorDescription || before.tracks != _value.tracks;
    if (changed)
        notifyListeners();
}

void MpvVideoPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        const bool known = property->format != MPV_FORMAT_NONE && property->data;
        switch (event.reply_userdata) {
        case Observed::timePos:
            _timePos = known ? *static_cast<double*>(property->data) : 0;
            break;
        case Observed::duration:
            _duration = known ? *static_cast<double*>(property->data) : 0;
            break;
        case Observed::pause:
            _pause = known ? *static_cast<int*>(property->data) != 0 : true;
            break;
        case Observed::coreIdle:
            _coreIdle = known ? *static_cast<int*>(property->data) != 0 : true;
            break;
        case Observed::pausedForCache:
            _pausedForCache = known && *static_cast<int*>(property->data) != 0;
            break;
        case Observed::idleActive:
            _idleActive = known && *static_cast<int*>(property->data) != 0;
            break;
        case Observed::eofReached:
            _eofReached = known && *static_cast<int*>(property->data) != 0;
            break;
        case Observed::trackList:
            if (known)
                readTrackList(*static_cast<mpv_node*>(property->data));
            else
                _tracks.clear();
            break;
        default:
            break;
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        _fileLoaded = true;
        _value.errorDescription.reset();
        if (_initState == InitState::opening)
            settleInitialization(true, {});
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (_fileLoaded)
            _playbackStarted = true;
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            _fileLoaded = false;
            _endError = end->error;
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.error < 0)
            qCDebug(lcMpv) << "mpv request failed:" << mpv_error_string(event.error);
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        if (auto cause =
                streamFailureCause(message->prefix, QByteArray(message->text).trimmed().toStdString())) {
            NamedCause& last = lastNamedCause();
            last.text = std::move(*cause);
            ++last.number;
        }
        const QString text = redactAddresses(QString::fromUtf8(message->text).trimmed());
        qCDebug(lcMpv, "[%s] %s", message->prefix, text.toUtf8().constData());
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        _fileLoaded = false;
        break;
    default:
        break;
    }
}

void MpvVideoPlayer::updateValue() {
    const auto ms = [](double seconds) {
        return std::chrono::milliseconds(std::isfinite(seconds) && seconds > 0 ? (long long)(seconds * 1000)
                                                                               : 0);
    };
    _value.position = ms(_timePos);
    _value.duration = ms(_duration);
    const bool active = _fileLoaded && !_idleActive && !_pause && !_eofReached;
    _value.isPlaying = active && !_coreIdle && !_pausedForCache;
    _value.isBuffering = active && (_coreIdle || _pausedForCache);
    _value.tracks = _tracks;
}

namespace {

const mpv_node* member(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i)
        if (std::string_view(map.u.list->keys[i]) == key)
            return &map.u.list->values[i];
    return nullptr;
}

std::string textMember(const mpv_node& map, const char* key) {
    const mpv_node* node = member(map, key);
    return node && node->format == MPV_FORMAT_STRING ? std::string(node->u.string) : std::string();
}

bool flagMember(const mpv_node& map, const char* key) {
    const mpv_node* node = member(map, key);
    return node && node->format == MPV_FORMAT_FLAG && node->u.flag != 0;
}

} // namespace

void MpvVideoPlayer::readTrackList(const mpv_node& list) {
    _tracks.clear();
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node& entry = list.u.list->values[i];
        const std::string type = textMember(entry, "type");
        const mpv_node* id = member(entry, "id");
        // Only the file's own tracks: external subtitles are the page's, drawn by the page.
        if ((type != "audio" && type != "sub") || !id || id->format != MPV_FORMAT_INT64 ||
            flagMember(entry, "external"))
            continue;
        _tracks.push_back({type == "audio" ? MediaTrackKind::audio : MediaTrackKind::subtitle, id->u.int64,
                           textMember(entry, "lang"), textMember(entry, "title"),
                           flagMember(entry, "selected")});
    }
}

void MpvVideoPlayer::setPreferredLanguages(const TrackLanguages& languages) {
    // Options of the next file: a language list, or "no" to start without embedded subtitles.
    if (!languages.audio.empty())
        setString("alang", languages.audio);
    if (languages.subtitle == "no")
        setString("sid", "no");
    else if (!languages.subtitle.empty())
        setString("slang", languages.subtitle);
}

void MpvVideoPlayer::setLive(bool live) {
    // mpv reads a network stream as far ahead as it can. A live one ends at its live edge, so
    // its reading thread waits there all the time, and where ffmpeg's HLS reader waits (for the
    // next playlist) it notices a stop only every 100 ms: every channel change waited up to that
    // long before the next channel could open. Reading a few seconds ahead leaves the thread
    // waiting in mpv instead, which a stop ends at once; a live stream seldom has more to give
    // (an HLS one starts three segments behind its edge).
    if (live)
        setDouble("cache-secs", 4.0);
}

void MpvVideoPlayer::selectTrack(MediaTrackKind kind, long long id) {
    const char* property = kind == MediaTrackKind::audio ? "aid" : "sid";
    setString(property, id > 0 ? std::to_string(id) : std::string("no"));
}

void MpvVideoPlayer::notifyListeners() {
    // A listener may remove itself or others; call a snapshot.
    const auto listeners = _listeners;
    for (const auto& [id, listener] : listeners)
        if (_listeners.count(id))
            listener();
}

void MpvVideoPlayer::command(std::initializer_list<const char*> args) {
    if (!_handle)
        return;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    if (const int rc = mpv_command_async(_handle.get(), 0, argv.data()); rc < 0) {
        qCDebug(lcMpv) << "mpv command" << argv.front() << "refused:" << mpv_error_string(rc);
        if (_initState == InitState::opening && std::string(argv.front()) == "loadfile")
            _initState = InitState::failed;
    }
}

void MpvVideoPlayer::setFlag(const char* name, bool value) {
    if (!_handle)
        return;
    int flag = value ? 1 : 0;
    if (const int rc = mpv_set_property_async(_handle.get(), 0, name, MPV_FORMAT_FLAG, &flag); rc < 0)
        qCDebug(lcMpv) << "mpv property" << name << "refused:" << mpv_error_string(rc);
}

void MpvVideoPlayer::setString(const char* name, const std::string& value) {
    if (!_handle)
        return;
    const char* text = value.c_str();
    if (const int rc = mpv_set_property_async(_handle.get(), 0, name, MPV_FORMAT_STRING, &text); rc < 0)
        qCDebug(lcMpv) << "mpv property" << name << "refused:" << mpv_error_string(rc);
}

void MpvVideoPlayer::setDouble(const char* name, double value) {
    if (!_handle)
        return;
    if (const int rc = mpv_set_property_async(_handle.get(), 0, name, MPV_FORMAT_DOUBLE, &value); rc < 0)
        qCDebug(lcMpv) << "mpv property" << name << "refused:" << mpv_error_string(rc);
}

void MpvVideoPlayer::play() {
    setFlag("pause", false);
}

void MpvVideoPlayer::pause() {
    setFlag("pause", true);
}

void MpvVideoPlayer::seekTo(std::chrono::milliseconds position) {
    // mpv reads a negative absolute target as "from the end"; bound it here instead.
    long long target = std::max<long long>(0, position.count());
    if (_value.duration.count() > 0)
        target = std::min<long long>(target, _value.duration.count());
    const std::string seconds =
        std::to_string(target / 1000) + "." + std::to_string(1000 + target % 1000).substr(1);
    command({"seek", seconds.c_str(), "absolute"});
}

void MpvVideoPlayer::setAspectMode(AspectMode mode) {
    // fit: whole picture, bars as needed; fill: crop to cover the page; 16:9 / 4:3: the picture
    // shown with that shape, fitted; stretch: the page's shape, distorted.
    setString("video-aspect-override", mode == AspectMode::sixteenNine ? "16:9"
                                       : mode == AspectMode::fourThree ? "4:3"
                                                                       : "no");
    setDouble("panscan", mode == AspectMode::fill ? 1.0 : 0.0);
    setFlag("keepaspect", mode != AspectMode::stretch);
}

VideoPlayerFactory mpvVideoPlayerFactory(MpvOptions options) {
    return [options](const std::string& url, const RequestHeaders& headers) -> std::shared_ptr<VideoPlayer> {
        return std::make_shared<MpvVideoPlayer>(url, headers, options);
    };
}
