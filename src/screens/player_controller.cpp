#include "screens/player_controller.h"

#include "core/errors.h"
#include "core/logging.h"

#include <algorithm>
#include <coroutine>
#include <utility>

using std::chrono::milliseconds;

namespace {

constexpr auto hideDelay = std::chrono::seconds(8);
constexpr auto aspectLabelDelay = std::chrono::seconds(2);
constexpr auto positionInterval = std::chrono::seconds(10);
constexpr auto subtitleInterval = milliseconds(250);
constexpr long long resumeThresholdMs = 5000;
constexpr auto seekStep = std::chrono::seconds(10);
const char* const userAgent = "OrvPlayer/1.0";
// A held channel key loads only once the keys rest this long (or the key is released).
constexpr auto channelSettleDelay = milliseconds(300);
constexpr auto bannerDelay = std::chrono::seconds(4);
constexpr auto numberEntryDelay = milliseconds(1500);
constexpr auto channelMessageDelay = std::chrono::seconds(2);
constexpr size_t longestNumber = 6;

// Keeps nothing: the store of pages that run without the application's environment.
class NoPlaybackStore : public PlaybackStore {
public:
    void addToHistory(const std::string&, const std::string&, bool) override {}
    void updatePosition(const std::string&, long long) override {}
    QCoro::Task<std::optional<long long>> getLastPosition(const std::string&) override {
        co_return std::nullopt;
    }
};

std::function<PlayerEnvironment()>& applicationEnvironment() {
    static std::function<PlayerEnvironment()> make;
    return make;
}

} // namespace

PlayerEnvironment PlayerEnvironment::application() {
    if (applicationEnvironment())
        return applicationEnvironment()();
    PlayerEnvironment env;
    env.store = std::make_shared<NoPlaybackStore>();
    env.timers = qtTimerSource();
    return env;
}

void PlayerEnvironment::setApplication(std::function<PlayerEnvironment()> make) {
    applicationEnvironment() = std::move(make);
}

// The stored position looked up at opening: the first start's resume waits for it, and the
// history entry is written once it is known (so the entry's reset to 0 cannot overtake it).
struct PlayerController::PositionLookup {
    bool done = false;
    std::optional<long long> value;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiters;

    void finish() {
        done = true;
        const auto ready = std::move(waiters);
        for (auto handle : ready)
            handle.resume();
    }
    struct Awaiter {
        PositionLookup& lookup;
        bool await_ready() const noexcept { return lookup.done; }
        void await_suspend(std::coroutine_handle<> handle) { lookup.waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }
};

PlayerController::PlayerController(QObject* parent)
    : QObject(parent), _env(PlayerEnvironment::application()) {}

PlayerController::PlayerController(std::string title, std::string url, bool isLive,
                                   std::vector<SubtitleTrack> subtitles, PlayerEnvironment environment,
                                   QObject* parent)
    : QObject(parent), _title(std::move(title)), _url(std::move(url)), _isLive(isLive),
      _subtitles(std::move(subtitles)), _env(std::move(environment)) {}

PlayerController::~PlayerController() {
    close();
    *_alive = false;
    _aspectLabelTimers.clear();
}

// ---- Arguments (set once, before open) ----

void PlayerController::setTitle(const QString& title) {
    if (_opened)
        return;
    _title = title.toStdString();
    emit changed();
}

void PlayerController::setUrl(const QString& url) {
    if (_opened)
        return;
    _url = url.toStdString();
    emit changed();
}

void PlayerController::setIsLive(bool isLive) {
    if (_opened)
        return;
    _isLive = isLive;
    emit changed();
}

QVariantList PlayerController::subtitleList() const {
    QVariantList list;
    for (const auto& track : _subtitles)
        list.append(QVariantMap{{QStringLiteral("language"), QString::fromStdString(track.language())},
                                {QStringLiteral("url"), QString::fromStdString(track.url())}});
    return list;
}

void PlayerController::setSubtitleList(const QVariantList& tracks) {
    if (_opened)
        return;
    _subtitles.clear();
    for (const QVariant& item : tracks) {
        const QVariantMap map = item.toMap();
        const QVariant language = map.value(QStringLiteral("language"));
        _subtitles.emplace_back(language.isValid() ? language.toString().toStdString()
                                                   : std::string("Unknown"),
                                map.value(QStringLiteral("url")).toString().toStdString());
    }
    emit changed();
}

QStringList PlayerController::subtitleLanguages() const {
    QStringList languages;
    for (const auto& track : _subtitles)
        languages.append(QString::fromStdString(track.language()));
    return languages;
}

QVariant PlayerController::player() const {
    return _player ? QVariant::fromValue(_player) : QVariant();
}

double PlayerController::positionMs() const {
    return _player ? double(_player->value().position.count()) : 0;
}

double PlayerController::durationMs() const {
    return _player ? double(_player->value().duration.count()) : 0;
}

bool PlayerController::isPlaying() const {
    return _player && _player->value().isPlaying;
}

// ---- Opening and closing ----

void PlayerController::open() {
    if (_opened)
        return;
    _opened = true;
    _mounted = true;
    // Orientation and system bars are left to the window: a desktop window has neither to switch.
    if (!_isLive)
        startPositionLookup();
    _startPlayer(true);
    if (_isLive)
        _saveToHistory();
    // A channel of a list says which one it is, as every change does.
    if (hasChannels())
        showBannerFor(_playingIndex);
}

void PlayerController::startPositionLookup() {
    _lookup = std::make_shared<PositionLookup>();
    // Runs to its end even when the page closes meanwhile: it holds what it needs, not the page.
    [](std::shared_ptr<PositionLookup> lookup, std::shared_ptr<PlaybackStore> store, std::string url,
       std::string title, bool isLive) -> QCoro::Task<void> {
        try {
            lookup->value = co_await store->getLastPosition(url);
        } catch (...) {
            lookup->failure = std::current_exception();
        }
        // The history entry (position 0) follows the lookup, whatever its outcome.
        store->addToHistory(title, url, isLive);
        lookup->finish();
    }(_lookup, _env.store, _url, _title, _isLive);
}

void PlayerController::_saveToHistory() {
    _env.store->addToHistory(_title, _url, _isLive);
}

void PlayerController::close() {
    if (!_mounted)
        return;
    if (_hideTimer)
        _hideTimer->stop();
    if (_positionTimer)
        _positionTimer->stop();
    if (_subtitleTimer)
        _subtitleTimer->stop();
    // Where it stopped, playing or paused.
    if (_player && !_isLive)
        _env.store->updatePosition(_url, _player->value().position.count());
    _disposePlayer();
    _mounted = false;
    for (auto& timer : _aspectLabelTimers)
        timer->stop();
    for (auto* timer : {&_settleTimer, &_bannerTimer, &_numberTimer, &_messageTimer})
        if (*timer)
            (*timer)->stop();
}

// ---- Player lifecycle ----

QCoro::Task<void> PlayerController::_startPlayer(bool firstStart) {
    const auto alive = _alive;
    std::shared_ptr<VideoPlayer> player;
    try {
        player = _env.createPlayer(_url, {{"User-Agent", userAgent}});
        if (!player)
            throw OrvException("The video player could not be created");
        _player = player;
        if (_env.trackLanguages)
            player->setPreferredLanguages(_env.trackLanguages->load());
        player->setLive(_isLive);
        emit changed();

        co_await player->initialize();
        // Closed, or replaced by a retry, while it was opening: this start is over.
        if (!*alive || _player != player)
            co_return;
        _listenerId = player->addListener([this] { _onPlayerUpdate(); });
        player->setAspectMode(_aspectMode);
        co_await _resumeIfNeeded(firstStart);
        if (!*alive || _player != player)
            co_return;
        player->play();
        _playerReady = true;
        _startPositionSaving();
        _startSubtitleSync();
        emit changed();
        emit progressChanged();
    } catch (...) {
        const auto failure = std::current_exception();
        if (!*alive || !_mounted || (player && _player != player))
            co_return;
        _error = _failureText("Playback failed: ", stripExceptionPrefix(::errorText(failure)));
        _isLoading = false;
        emit changed();
    }
}

// The user sees what failed to play and why, without the failure's "Exception: " prefix.
std::string PlayerController::_failureText(const char* kind, const std::string& reason) const {
    const QString title = QString::fromStdString(_title).trimmed();
    const std::string what = title.isEmpty() ? std::string() : "\"" + title.toStdString() + "\": ";
    return kind + what + reason;
}

QCoro::Task<void> PlayerController::_resumeIfNeeded(bool firstStart) {
    if (_isLive || !_player)
        co_return;
    const auto alive = _alive;
    std::optional<long long> stored;
    if (firstStart && _lookup) {
        const auto lookup = _lookup;
        co_await *lookup;
        if (lookup->failure)
            std::rethrow_exception(lookup->failure);
        stored = lookup->value;
    } else {
        const auto store = _env.store;
        stored = co_await store->getLastPosition(_url);
    }
    if (!*alive || !_mounted || !_player)
        co_return;
    if (stored && *stored > resumeThresholdMs)
        _player->seekTo(milliseconds(*stored));
}

void PlayerController::_onPlayerUpdate() {
    if (!_player || !_mounted)
        return;
    const VideoPlayerValue value = _player->value();
    if (value.errorDescription) {
        _error = _failureText("Playback error: ", *value.errorDescription);
        _isLoading = false;
        emit changed();
    } else if (value.isPlaying && _isLoading) {
        _isLoading = false;
        emit changed();
    } else if (value.isBuffering && !_isLoading) {
        _isLoading = true;
        emit changed();
    }
    if (value.tracks != _tracks) {
        _tracks = value.tracks;
        emit changed();
    }
    emitProgressIfChanged();
}

void PlayerController::emitProgressIfChanged() {
    if (!_player)
        return;
    const VideoPlayerValue value = _player->value();
    const long long second = value.position.count() / 1000;
    const long long duration = value.duration.count();
    if (second == _shownSecond && duration == _shownDuration && value.isPlaying == _shownPlaying)
        return;
    const bool playingFlipped = value.isPlaying != _shownPlaying;
    _shownSecond = second;
    _shownDuration = duration;
    _shownPlaying = value.isPlaying;
    emit progressChanged();
    // What follows the playing state and the page's state at once (keepScreenOn).
    if (playingFlipped)
        emit changed();
}

void PlayerController::_startPositionSaving() {
    if (_isLive)
        return;
    if (_positionTimer)
        _positionTimer->stop();
    _positionTimer = _env.timers->createTimer();
    _positionTimer->start(positionInterval, true, [this] {
        // The current player, whichever start made it.
        if (_player && _player->value().isPlaying)
            _env.store->updatePosition(_url, _player->value().position.count());
    });
}

void PlayerController::_retry() {
    if (!_mounted)
        return;
    _error.reset();
    _isLoading = true;
    emit changed();
    _disposePlayer();
    _startPlayer(false);
}

void PlayerController::_disposePlayer() {
    _playerReady = false;
    if (!_player)
        return;
    // Absent first: a start still waiting on this player then knows it has been replaced.
    const auto player = std::move(_player);
    _player.reset();
    player->removeListener(_listenerId);
    _listenerId = 0;
    player->release();
    emit changed();
    emit progressChanged();
}

// ---- Controls and keys ----

void PlayerController::_seekRelative(qint64 offsetMs) {
    if (!_player)
        return;
    // Unbounded here: the player keeps the target inside the stream.
    _player->seekTo(_player->value().position + milliseconds(offsetMs));
    _resetHideTimer();
}

void PlayerController::_playOrPause() {
    if (!_player)
        return;
    if (_player->value().isPlaying)
        _player->pause();
    else
        _player->play();
    _resetHideTimer();
}

void PlayerController::seekFromSlider(double positionMs) {
    if (_player)
        _player->seekTo(milliseconds(static_cast<long long>(positionMs)));
    _resetHideTimer();
}

void PlayerController::_toggleControls() {
    _showControls = !_showControls;
    emit changed();
    _resetHideTimer();
}

void PlayerController::_resetHideTimer() {
    if (_hideTimer)
        _hideTimer->stop();
    if (!_showControls || !_mounted)
        return;
    if (!_hideTimer)
        _hideTimer = _env.timers->createTimer();
    _hideTimer->start(hideDelay, false, [this] {
        if (_mounted && _showControls) {
            _showControls = false;
            emit changed();
        }
    });
}

void PlayerController::_cycleAspect() {
    _aspectMode = nextAspectMode(_aspectMode);
    _showAspectLabel = true;
    if (_player)
        _player->setAspectMode(_aspectMode);
    emit changed();
    // Every press hides the label 2 s after itself; a later press does not postpone an earlier hide.
    std::erase_if(_aspectLabelTimers, [](const auto& timer) { return !timer->isActive(); });
    auto timer = _env.timers->createTimer();
    timer->start(aspectLabelDelay, false, [this] {
        if (_mounted) {
            _showAspectLabel = false;
            emit changed();
        }
    });
    _aspectLabelTimers.push_back(std::move(timer));
}

namespace {
// +1 for the channel-up keys, -1 for channel down, 0 for any other key.
int channelStep(int key) {
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_ChannelUp:
    case Qt::Key_Plus:
        return 1;
    case Qt::Key_PageDown:
    case Qt::Key_ChannelDown:
    case Qt::Key_Minus:
        return -1;
    default:
        return 0;
    }
}
} // namespace

bool PlayerController::_handleRemoteKey(int key, KeyEventKind kind) {
    // A held channel key moves the banner with every repeat; its release loads the channel.
    if (const int step = channelStep(key); step != 0 && hasChannels()) {
        if (kind == KeyUp)
            commitPendingChannel();
        else
            _stepChannel(step);
        return true;
    }
    // Holding any other key does not repeat its action.
    if (kind != KeyDown)
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        _seekRelative(key == Qt::Key_Left ? -seekStepMs() : seekStepMs());
        if (!_showControls)
            _toggleControls();
        return true;
    case Qt::Key_Select: // also game-pad A, which the window turns into Select
    case Qt::Key_Enter:
    case Qt::Key_Return:
        _playOrPause();
        return true;
    case Qt::Key_Down:
        // With the controls (or the error panel) on screen, Down goes into their buttons.
        if (overlayVisible()) {
            _resetHideTimer();
            emit focusControlsRequested();
            return true;
        }
        _toggleControls();
        if (_error)
            emit focusControlsRequested();
        return true;
    case Qt::Key_Up:
        _toggleControls();
        return true;
    case Qt::Key_Back: // the remote's back key and the browser-back key
    case Qt::Key_Escape:
        emit closeRequested();
        return true;
    case Qt::Key_I:
    case Qt::Key_Info:
        showInfo();
        return true;
    case Qt::Key_Z:
    case Qt::Key_Zoom:
        _cycleAspect();
        return true;
    case Qt::Key_S:
    case Qt::Key_Subtitle:
    case Qt::Key_AudioCycleTrack:
        if (!hasTrackChoices())
            return false;
        _showSubtitlePicker();
        return true;
    default:
        break;
    }
    if (!hasChannels())
        return false;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        enterDigit(key - Qt::Key_0);
        return true;
    }
    switch (key) {
    case Qt::Key_P:
        previousChannel();
        return true;
    case Qt::Key_L:
    case Qt::Key_Menu:
        toggleChannelList();
        return true;
    default:
        return false;
    }
}

// ---- Live channels ----

QVariantList PlayerController::channelList() const {
    QVariantList list;
    for (const auto& channel : _ring.channels())
        list.append(channel.toVariant());
    return list;
}

void PlayerController::setChannelList(const QVariantList& channels) {
    if (_opened)
        return;
    std::vector<RingChannel> ring;
    for (const QVariant& item : channels)
        ring.push_back(RingChannel::fromVariant(item.toMap()));
    _ring = ChannelRing(std::move(ring));
    emit channelsChanged();
    emit changed();
}

void PlayerController::setChannels(std::vector<RingChannel> channels, int index) {
    if (_opened)
        return;
    _ring = ChannelRing(std::move(channels));
    _playingIndex = index;
    emit channelsChanged();
    emit changed();
}

void PlayerController::setChannelIndex(int index) {
    if (_opened)
        return;
    _playingIndex = index;
    emit changed();
}

QVariantMap PlayerController::playingChannel() const {
    if (!hasChannels())
        return {};
    QVariantMap map = _ring.at(_playingIndex).toVariant();
    map.insert(QStringLiteral("index"), _playingIndex);
    return map;
}

QVariantMap PlayerController::bannerChannel() const {
    if (_bannerIndex < 0 || _bannerIndex >= _ring.size())
        return {};
    QVariantMap map = _ring.at(_bannerIndex).toVariant();
    map.insert(QStringLiteral("index"), _bannerIndex);
    return map;
}

QVariantMap PlayerController::scheduleFor(qint64 streamId, const QString& name) const {
    if (!_env.schedule)
        return {};
    return _env.schedule(streamId, name.toStdString()).toVariant(QDateTime::currentDateTime());
}

void PlayerController::_stepChannel(int delta) {
    if (!hasChannels() || !_mounted)
        return;
    const int from = _pendingIndex >= 0 ? _pendingIndex : _playingIndex;
    _pendingIndex = _ring.step(from, delta);
    showBannerFor(_pendingIndex);
    if (!_settleTimer)
        _settleTimer = _env.timers->createTimer();
    _settleTimer->start(channelSettleDelay, false, [this] { commitPendingChannel(); });
}

void PlayerController::commitPendingChannel() {
    if (_settleTimer)
        _settleTimer->stop();
    if (_pendingIndex < 0)
        return;
    const int index = _pendingIndex;
    _pendingIndex = -1;
    _zapTo(index);
}

void PlayerController::switchToChannel(int index) {
    if (_channelListVisible) {
        _channelListVisible = false;
        emit channelUiChanged();
    }
    _zapTo(index);
}

void PlayerController::previousChannel() {
    if (_previousIndex >= 0)
        _zapTo(_previousIndex);
}

void PlayerController::_zapTo(int index) {
    if (!hasChannels() || !_mounted || index < 0 || index >= _ring.size())
        return;
    _pendingIndex = -1;
    if (_settleTimer)
        _settleTimer->stop();
    // The channel already playing stays as it is; after a failure it is opened again.
    if (index == _playingIndex && !_error) {
        showBannerFor(index);
        return;
    }
    if (index != _playingIndex)
        _previousIndex = _playingIndex;
    _playIndex(index);
}

bool PlayerController::playChannelOf(const QVariantList& channels, int index) {
    if (!_isLive || !_mounted || index < 0 || index >= channels.size())
        return false;
    const RingChannel wanted = RingChannel::fromVariant(channels.at(index).toMap());
    if (wanted.url.empty())
        return false;
    if (const int at = _ring.indexOf(wanted.streamId); hasChannels() && wanted.streamId > 0 && at >= 0) {
        _zapTo(at);
        return true;
    }
    std::vector<RingChannel> ring;
    for (const QVariant& item : channels)
        ring.push_back(RingChannel::fromVariant(item.toMap()));
    _ring = ChannelRing(std::move(ring));
    _pendingIndex = -1;
    _previousIndex = -1;
    if (_settleTimer)
        _settleTimer->stop();
    emit channelsChanged();
    _playIndex(index);
    return true;
}

void PlayerController::_playIndex(int index) {
    _playingIndex = index;
    const RingChannel& channel = _ring.at(index);
    _title = channel.name;
    _url = channel.url;
    _error.reset();
    _isLoading = true;
    _tracks.clear();
    // The engine is asked for the next stream before the page updates anything: it stops the
    // previous one and opens this one on its own threads while the page redraws. The engine and
    // its picture stay; only before the first start completed is there none to reuse.
    if (_player && _playerReady) {
        _loadInPlace();
    } else {
        _disposePlayer();
        _startPlayer(false);
    }
    showBannerFor(index);
    _saveToHistory();
    emit changed();
    emit progressChanged();
}

QCoro::Task<void> PlayerController::_loadInPlace() {
    const auto alive = _alive;
    const auto player = _player;
    const unsigned generation = ++_loadGeneration;
    const std::string url = _url;
    // A later change, a retry or the close supersedes this load.
    const auto stale = [&] {
        return !*alive || !_mounted || _player != player || generation != _loadGeneration;
    };
    try {
        co_await player->load(url);
        if (stale())
            co_return;
        player->play();
        emit changed();
        emit progressChanged();
    } catch (...) {
        const auto failure = std::current_exception();
        if (stale())
            co_return;
        _error = _failureText("Playback failed: ", stripExceptionPrefix(::errorText(failure)));
        _isLoading = false;
        emit changed();
    }
}

void PlayerController::showBannerFor(int index) {
    const bool shown = _bannerVisible && _bannerIndex == index;
    _bannerIndex = index;
    _bannerVisible = true;
    if (!_bannerTimer)
        _bannerTimer = _env.timers->createTimer();
    _bannerTimer->start(bannerDelay, false, [this] {
        _bannerVisible = false;
        emit channelUiChanged();
    });
    // The key's release commits the channel its press showed: the banner only stays longer.
    if (!shown)
        emit channelUiChanged();
}

void PlayerController::showInfo() {
    if (hasChannels()) {
        showBannerFor(_pendingIndex >= 0 ? _pendingIndex : _playingIndex);
        return;
    }
    if (!_showControls)
        _toggleControls();
    else
        _resetHideTimer();
}

void PlayerController::enterDigit(int digit) {
    if (!hasChannels() || !_mounted || digit < 0 || digit > 9)
        return;
    if (_digits.size() >= longestNumber)
        _digits.clear();
    _digits += char('0' + digit);
    _channelMessage.clear();
    emit channelUiChanged();
    // A channel's number, and no longer number begins with it: play it now instead of waiting.
    if (const auto match = _ring.matchNumber(_digits); match.index >= 0 && !match.longerPossible) {
        finishNumberEntry();
        return;
    }
    if (!_numberTimer)
        _numberTimer = _env.timers->createTimer();
    _numberTimer->start(numberEntryDelay, false, [this] { finishNumberEntry(); });
}

void PlayerController::finishNumberEntry() {
    if (_numberTimer)
        _numberTimer->stop();
    if (_digits.empty())
        return;
    const std::string typed = std::exchange(_digits, {});
    const int index = _ring.matchNumber(typed).index;
    emit channelUiChanged();
    if (index >= 0)
        _zapTo(index);
    else
        showChannelMessage("No channel " + typed + " in this list");
}

void PlayerController::showChannelMessage(std::string text) {
    _channelMessage = std::move(text);
    if (!_messageTimer)
        _messageTimer = _env.timers->createTimer();
    _messageTimer->start(channelMessageDelay, false, [this] {
        _channelMessage.clear();
        emit channelUiChanged();
    });
    emit channelUiChanged();
}

void PlayerController::toggleChannelList() {
    if (!hasChannels())
        return;
    _channelListVisible = !_channelListVisible;
    emit channelUiChanged();
}

void PlayerController::closeChannelList() {
    if (!_channelListVisible)
        return;
    _channelListVisible = false;
    emit channelUiChanged();
}

int PlayerController::seekStepMs() {
    return int(std::chrono::milliseconds(seekStep).count());
}

QString PlayerController::_formatDuration(qint64 ms) {
    const qint64 totalSeconds = ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 - 60 * hours;
    const qint64 seconds = totalSeconds - 60 * (totalSeconds / 60);
    const QString mm = QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    return hours < 1 ? mm + u':' + ss : QString::number(hours) + u':' + mm + u':' + ss;
}

// ---- Subtitles ----

void PlayerController::_showSubtitlePicker() {
    _resetHideTimer();
    emit subtitlePickerRequested();
}

void PlayerController::_loadSubtitle(int index) {
    if (index < 0 || index >= int(_subtitles.size())) {
        _subtitleIndex = -1;
        _cues.clear();
        _subtitleText.clear();
        _subtitleAtTop = false;
        emit changed();
        return;
    }
    // Downloads are not cancelled: each one that completes applies its result, the last one wins.
    [](PlayerController* self, std::shared_ptr<bool> alive, int index, SubtitleTrack track,
       std::function<QCoro::Task<std::vector<SubtitleCue>>(std::string)> fetch) -> QCoro::Task<void> {
        std::vector<SubtitleCue> cues;
        bool failed = false;
        try {
            cues = co_await fetch(track.url());
        } catch (...) {
            // Unreachable, refused, not 200, undecodable: nothing changes but a short notice.
            logDroppedFailure(lcPlayer(), "a subtitle download");
            failed = true;
        }
        if (!*alive || !self->_mounted)
            co_return;
        if (failed) {
            self->showChannelMessage("The subtitles \"" + track.language() + "\" could not be loaded");
            co_return;
        }
        self->_subtitleIndex = index;
        self->_cues = std::move(cues);
        self->_subtitleText.clear();
        self->_subtitleAtTop = false;
        // A panel track replaces the file's own subtitles, which would otherwise show as well.
        if (self->_player && self->embeddedSubtitleOn())
            self->_player->selectTrack(MediaTrackKind::subtitle, 0);
        emit self->changed();
    }(this, _alive, index, _subtitles[size_t(index)], _env.fetchSubtitle);
}

void PlayerController::_startSubtitleSync() {
    if (_subtitleTimer)
        _subtitleTimer->stop();
    _subtitleTimer = _env.timers->createTimer();
    _subtitleTimer->start(subtitleInterval, true, [this] {
        if (!_player || _subtitleIndex < 0 || _cues.empty())
            return;
        const SubtitleCue* cue = subtitleCueAt(_cues, _player->value().position);
        std::string text = cue ? cue->text : std::string();
        const bool top = cue && cue->top;
        if ((text != _subtitleText || top != _subtitleAtTop) && _mounted) {
            _subtitleText = std::move(text);
            _subtitleAtTop = top;
            emit changed();
        }
    });
}

// ---- The file's own tracks ----

QVariantList PlayerController::trackList(MediaTrackKind kind) const {
    QVariantList list;
    for (const auto& track : _tracks)
        if (track.kind == kind)
            list.append(QVariantMap{{QStringLiteral("id"), track.id},
                                    {QStringLiteral("label"), QString::fromStdString(track.label())},
                                    {QStringLiteral("selected"), track.selected}});
    return list;
}

const MediaTrack* PlayerController::findTrack(MediaTrackKind kind, long long id) const {
    for (const auto& track : _tracks)
        if (track.kind == kind && track.id == id)
            return &track;
    return nullptr;
}

bool PlayerController::hasTrackChoices() const {
    const auto audio = std::count_if(_tracks.begin(), _tracks.end(),
                                     [](const MediaTrack& t) { return t.kind == MediaTrackKind::audio; });
    return hasSubtitles() || audio > 1 || _tracks.size() > size_t(audio);
}

bool PlayerController::embeddedSubtitleOn() const {
    return std::any_of(_tracks.begin(), _tracks.end(),
                       [](const MediaTrack& t) { return t.kind == MediaTrackKind::subtitle && t.selected; });
}

bool PlayerController::subtitlesOn() const {
    return _subtitleIndex >= 0 || embeddedSubtitleOn();
}

void PlayerController::rememberLanguage(MediaTrackKind kind, const std::string& language) {
    if (!_env.trackLanguages || language.empty())
        return;
    TrackLanguages languages = _env.trackLanguages->load();
    (kind == MediaTrackKind::audio ? languages.audio : languages.subtitle) = language;
    _env.trackLanguages->save(languages);
}

void PlayerController::selectAudioTrack(qint64 id) {
    const MediaTrack* track = findTrack(MediaTrackKind::audio, id);
    if (!_player || !track)
        return;
    const std::string language = track->language;
    _player->selectTrack(MediaTrackKind::audio, id);
    rememberLanguage(MediaTrackKind::audio, language);
}

void PlayerController::selectEmbeddedSubtitle(qint64 id) {
    const MediaTrack* track = findTrack(MediaTrackKind::subtitle, id);
    if (!_player || !track)
        return;
    const std::string language = track->language;
    if (_subtitleIndex >= 0)
        _loadSubtitle(-1);
    _player->selectTrack(MediaTrackKind::subtitle, id);
    rememberLanguage(MediaTrackKind::subtitle, language);
}

void PlayerController::switchSubtitlesOff() {
    if (_player && embeddedSubtitleOn()) {
        _player->selectTrack(MediaTrackKind::subtitle, 0);
        rememberLanguage(MediaTrackKind::subtitle, "no");
    }
    _loadSubtitle(-1);
}
