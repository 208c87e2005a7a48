/*
 * Drives one player page: it starts a VideoPlayer, mirrors its state into properties for the view,
 * and turns keys, channel changes, subtitles and track choices into calls on it. Arguments are set
 * first, open() then starts playback, and close() or the destructor ends it. Starts and loads are
 * coroutines, so after a wait they compare shared state such as _alive, _mounted and _player with
 * what they began with, and give up when it has changed. Channel changes go through _zapper, which
 * calls back into _playIndex; that reuses a ready player or starts a new one.
 */
#include "screens/player_controller.h"

#include "core/errors.h"
#include "core/logging.h"

#include <utility>

using std::chrono::milliseconds;

namespace {

constexpr auto hideDelay = std::chrono::seconds(8);
constexpr auto aspectLabelDelay = std::chrono::seconds(2);
constexpr auto subtitleInterval = milliseconds(250);
constexpr auto seekStep = std::chrono::seconds(10);
const char* const userAgent = "OrvPlayer/1.0";

} // namespace

PlayerController::PlayerController(QObject* parent)
    : PlayerController({}, {}, false, {}, PlayerEnvironment::application(), parent) {}

// Members are initialised in the order of their declaration, and _tracks, _resume and _zapper read
// from _env, so _env has to be declared before them in the class.
PlayerController::PlayerController(std::string title, std::string url, bool isLive,
                                   std::vector<SubtitleTrack> subtitles, PlayerEnvironment environment,
                                   QObject* parent)
    : QObject(parent), _title(std::move(title)), _url(std::move(url)), _isLive(isLive),
      _subtitles(std::move(subtitles)), _env(std::move(environment)), _tracks(_env.trackLanguages),
      _resume(_env.store, _env.timers),
      _zapper(_env.timers, {.load = [this](int index) { _playIndex(index); },
                            .playingFailed = [this] { return _error.has_value(); },
                            .uiChanged =
                                [this] {
                                    askGuideFor(_zapper.bannerIndex());
                                    emit channelUiChanged();
                                },
                            .listChanged = [this] { emit channelsChanged(); }}) {}

PlayerController::~PlayerController() {
    // An open page is closed while the members still exist; _alive turns false afterwards, for
    // coroutines that resume later. They hold their own shared pointer to the flag, so they can
    // still read it once this object is gone.
    close();
    *_alive = false;
    _aspectLabelTimers.clear();
}

// ---- Arguments (set once, before open) ----

void PlayerController::setTitle(const QString& title) {
    // After open() a new title is ignored without a signal; a channel change writes _title
    // directly in _playIndex instead.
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

void PlayerController::setGuideAvailable(bool available) {
    if (available == _guideAvailable)
        return;
    _guideAvailable = available;
    emit changed();
}

void PlayerController::setReturnsToGuide(bool returns) {
    if (returns == _returnsToGuide)
        return;
    _returnsToGuide = returns;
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
    // close() leaves _opened set, so a controller goes through one opening and one closing, and a
    // later open() does nothing.
    if (_opened)
        return;
    _opened = true;
    // Set before _startPlayer, which runs up to its first wait inside this call and drops its
    // failures while _mounted is false.
    _mounted = true;
    _zapper.setActive(_isLive);
    // Orientation and system bars are left to the window: a desktop window has neither to switch.
    if (!_isLive)
        _resume.lookUp(_title, _url, _isLive);
    _startPlayer(true);
    if (_isLive)
        _saveToHistory();
    // A channel of a list says which one it is, as every change does.
    if (hasChannels())
        _zapper.showBanner(playingIndex());
}

void PlayerController::_saveToHistory() {
    _env.store->addToHistory(_title, _url, _isLive);
}

void PlayerController::close() {
    // Lets the destructor call close() again after the page has done so, without keeping the
    // position twice.
    if (!_mounted)
        return;
    if (_hideTimer)
        _hideTimer->stop();
    _resume.stop();
    if (_subtitleTimer)
        _subtitleTimer->stop();
    // Where it stopped, playing or paused.
    if (_player && !_isLive)
        _resume.keep(_url, _player->value().position.count());
    // Has to follow the saving of the position, which is read from the player dropped here.
    _disposePlayer();
    _mounted = false;
    _zapper.setActive(false);
    for (auto& timer : _aspectLabelTimers)
        timer->stop();
    _zapper.stop();
}

// ---- Player lifecycle ----

QCoro::Task<void> PlayerController::_startPlayer(bool firstStart) {
    // Copied into the coroutine frame: after a wait `this` may be gone, so *alive is tested before
    // a member is read.
    const auto alive = _alive;
    std::shared_ptr<VideoPlayer> player;
    try {
        player = _env.createPlayer(_url, {{"User-Agent", userAgent}});
        if (!player)
            throw OrvException("The video player could not be created");
        // Published before the first wait, so that a retry, a channel change or the close can
        // replace or drop it; `_player != player` then tells this start that it is over.
        _player = player;
        player->setLive(_isLive);
        emit changed();

        // The languages remembered are the player's first choice among the file's own tracks.
        const TrackLanguages preferred = co_await _tracks.preferred();
        if (!*alive || _player != player)
            co_return;
        player->setPreferredLanguages(preferred);
        co_await player->initialize();
        // Closed, or replaced by a retry, while it was opening: this start is over.
        if (!*alive || _player != player)
            co_return;
        // Listening begins only once initialize() has finished, so a failure to open that it
        // throws is reported by the catch below and not by _onPlayerUpdate.
        _listenerId = player->addListener([this] { _onPlayerUpdate(); });
        player->setAspectMode(_aspectMode);
        co_await _resumeIfNeeded(firstStart);
        if (!*alive || _player != player)
            co_return;
        player->play();
        // From here on a channel change may reuse this player: _playIndex loads in place only
        // while _playerReady is set.
        _playerReady = true;
        _startPositionSaving();
        _startSubtitleSync();
        emit changed();
        emit progressChanged();
    } catch (...) {
        const auto failure = std::current_exception();
        // A null player here means that none was created, and that error is shown as well; a start
        // whose player has been replaced stays silent, so it cannot overwrite the state of its
        // successor.
        if (!*alive || !_mounted || (player && _player != player))
            co_return;
        _error = _failureText("Playback failed: ", stripExceptionPrefix(::errorText(failure)));
        _isLoading = false;
        emit changed();
    }
}

// The user sees what failed to play and why, without the failure's "Exception: " prefix.
std::string PlayerController::_failureText(const char* kind, const std::string& reason) const {
    // A title of " News " with the reason "timeout" gives: Playback failed: "News": timeout. A
    // blank title leaves the quoted part out.
    const QString title = QString::fromStdString(_title).trimmed();
    const std::string what = title.isEmpty() ? std::string() : "\"" + title.toStdString() + "\": ";
    return kind + what + reason;
}

QCoro::Task<void> PlayerController::_resumeIfNeeded(bool firstStart) {
    if (_isLive || !_player)
        co_return;
    const auto alive = _alive;
    QCoro::Task<std::optional<milliseconds>> lookup = _resume.startAt(_url, firstStart);
    const std::optional<milliseconds> at = co_await std::move(lookup);
    if (!*alive || !_mounted || !_player)
        co_return;
    if (at)
        _player->seekTo(*at);
}

void PlayerController::_onPlayerUpdate() {
    if (!_player || !_mounted)
        return;
    const VideoPlayerValue value = _player->value();
    // An error takes precedence over the playing and buffering flags, and it ends the loading
    // state that would otherwise stay on.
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
    if (_tracks.update(value.tracks))
        emit changed();
    emitProgressIfChanged();
}

void PlayerController::emitProgressIfChanged() {
    if (!_player)
        return;
    const VideoPlayerValue value = _player->value();
    // The position is compared in whole seconds: 61200 ms and 61900 ms both count as 61 and signal
    // once, while a change of duration or playing state signals straight away.
    const long long second = value.position.count() / 1000;
    const long long duration = value.duration.count();
    if (second == _shownSecond && duration == _shownDuration && value.isPlaying == _shownPlaying)
        return;
    const bool playingFlipped = value.isPlaying != _shownPlaying;
    // Remembered before the signals go out, so a slot that leads back here finds nothing new and
    // does not signal again.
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
    // The current player, whichever start made it.
    _resume.keepWhilePlaying(_url, [this]() -> std::optional<long long> {
        if (_player && _player->value().isPlaying)
            return _player->value().position.count();
        return std::nullopt;
    });
}

void PlayerController::_retry() {
    if (!_mounted)
        return;
    _error.reset();
    _isLoading = true;
    emit changed();
    // The old player goes first, so a start still waiting on it ends. The new start gets
    // firstStart = false, which is passed on to the lookup of the resume position.
    _disposePlayer();
    _startPlayer(false);
}

void PlayerController::_disposePlayer() {
    // Cleared even when there is no player, so the next channel change takes the full start
    // instead of loading in place.
    _playerReady = false;
    if (!_player)
        return;
    // Absent first: a start still waiting on this player then knows it has been replaced.
    const auto player = std::move(_player);
    _player.reset();
    // Detached before release(), so that nothing the player reports while shutting down reaches
    // this page.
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
    // Stopped before the check below, so a countdown from an earlier showing does not carry on
    // once the controls are hidden or the page is closed.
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
    // Presses at 0 s and 1.5 s get separate timers that fire at 2 s and 3.5 s; the first of them
    // already hides the label.
    auto timer = _env.timers->createTimer();
    timer->start(aspectLabelDelay, false, [this] {
        if (_mounted) {
            _showAspectLabel = false;
            emit changed();
        }
    });
    // Handed to the vector because the local handle ends with this method, before the delay has
    // passed.
    _aspectLabelTimers.push_back(std::move(timer));
}

PlayerKeyState PlayerController::keyState() const {
    return {.isLive = _isLive,
            .hasChannels = hasChannels(),
            .overlayVisible = overlayVisible(),
            .hasError = hasError(),
            .hasTrackChoices = hasTrackChoices(),
            .guideAvailable = _guideAvailable};
}

// playerKeyAction decides from the key and a snapshot of the page's state; this method only
// carries the decision out. False means that the key has no use here. A chosen action returns true
// even when it ends up changing nothing, such as playOrPause without a player.
bool PlayerController::_handleRemoteKey(int key, KeyEventKind kind) {
    const PlayerKeyKind keyKind = kind == KeyDown     ? PlayerKeyKind::down
                                  : kind == KeyRepeat ? PlayerKeyKind::repeat
                                                      : PlayerKeyKind::up;
    const PlayerKeyAction decided = playerKeyAction(key, keyKind, keyState());
    switch (decided.action) {
    case PlayerAction::none:
        return false;
    case PlayerAction::channelStep:
        _stepChannel(decided.value);
        break;
    case PlayerAction::commitChannel:
        _zapper.commitPending();
        break;
    case PlayerAction::seek:
        // The value counts steps, negative for backwards: -2 with steps of 10 s moves by -20000
        // ms.
        _seekRelative(decided.value * seekStepMs());
        // Toggling only while hidden makes this a pure show; with the controls already up,
        // _seekRelative has restarted their countdown if there is a player.
        if (!_showControls)
            _toggleControls();
        break;
    case PlayerAction::playOrPause:
        _playOrPause();
        break;
    case PlayerAction::focusControls:
        _resetHideTimer();
        emit focusControlsRequested();
        break;
    case PlayerAction::toggleControls:
        _toggleControls();
        break;
    case PlayerAction::toggleControlsAndFocus:
        _toggleControls();
        emit focusControlsRequested();
        break;
    case PlayerAction::leave:
        emit closeRequested();
        break;
    case PlayerAction::showInfo:
        showInfo();
        break;
    case PlayerAction::cycleAspect:
        _cycleAspect();
        break;
    case PlayerAction::openTrackPicker:
        _showSubtitlePicker();
        break;
    case PlayerAction::digit:
        enterDigit(decided.value);
        break;
    case PlayerAction::previousChannel:
        previousChannel();
        break;
    case PlayerAction::toggleChannelList:
        toggleChannelList();
        break;
    case PlayerAction::openGuide:
        emit guideRequested();
        break;
    }
    return true;
}

// ---- Live channels ----

QVariantList PlayerController::channelList() const {
    QVariantList list;
    for (const auto& channel : ring().channels())
        list.append(channel.toVariant());
    return list;
}

void PlayerController::setChannelList(const QVariantList& channels) {
    if (_opened)
        return;
    std::vector<RingChannel> ring;
    for (const QVariant& item : channels)
        ring.push_back(RingChannel::fromVariant(item.toMap()));
    _zapper.setChannels(std::move(ring), playingIndex());
    emit channelsChanged();
    emit changed();
}

void PlayerController::setChannels(std::vector<RingChannel> channels, int index) {
    if (_opened)
        return;
    _zapper.setChannels(std::move(channels), index);
    emit channelsChanged();
    emit changed();
}

void PlayerController::setChannelIndex(int index) {
    if (_opened)
        return;
    _zapper.setPlayingIndex(index);
    emit changed();
}

QVariantMap PlayerController::playingChannel() const {
    if (!hasChannels())
        return {};
    QVariantMap map = ring().at(playingIndex()).toVariant();
    map.insert(QStringLiteral("index"), playingIndex());
    return map;
}

QVariantMap PlayerController::bannerChannel() const {
    const int index = bannerIndex();
    if (index < 0 || index >= ring().size())
        return {};
    QVariantMap map = ring().at(index).toVariant();
    map.insert(QStringLiteral("index"), index);
    return map;
}

QVariantMap PlayerController::scheduleFor(qint64 streamId, const QString& name) const {
    // Without a schedule source the map is empty. Otherwise the current time is read at each call,
    // so the same channel can give a different map later and has to be asked for again.
    if (!_env.schedule)
        return {};
    return _env.schedule(streamId, name.toStdString()).toVariant(QDateTime::currentDateTime());
}

void PlayerController::_stepChannel(int delta) {
    _zapper.step(delta);
}

void PlayerController::switchToChannel(int index) {
    _zapper.choose(index);
}

void PlayerController::previousChannel() {
    _zapper.previous();
}

// Replaces the channel list of an open live page and plays the given position in it. False leaves
// the present list and playback as they are: the page is not live or not open, the index is out of
// range, or the chosen channel has no URL.
bool PlayerController::playChannelOf(const QVariantList& channels, int index) {
    if (!_isLive || !_mounted || index < 0 || index >= channels.size())
        return false;
    std::vector<RingChannel> list;
    for (const QVariant& item : channels)
        list.push_back(RingChannel::fromVariant(item.toMap()));
    if (list[size_t(index)].url.empty())
        return false;
    _zapper.playFrom(std::move(list), index);
    return true;
}

bool PlayerController::playFromGuide(const QVariantMap& request) {
    if (!request.value(QStringLiteral("isLive")).toBool())
        return false;
    const QVariant channels = request.value(QStringLiteral("channels"));
    const bool hasList = channels.isValid() && !channels.isNull();
    bool played = false;
    if (hasList) {
        // A missing index becomes -1, which playChannelOf refuses, so a list without a position
        // plays nothing.
        played = playChannelOf(channels.toList(), request.value(QStringLiteral("channelIndex"), -1).toInt());
    } else {
        // A channel alone: a list of one.
        const QVariantMap single{{QStringLiteral("streamId"), 0},
                                 {QStringLiteral("name"), request.value(QStringLiteral("title"))},
                                 {QStringLiteral("url"), request.value(QStringLiteral("url"))}};
        // The stream id of 0 keeps askGuideFor from asking the guide about this channel, since it
        // skips ids below 1.
        played = playChannelOf({single}, 0);
    }
    if (played)
        setReturnsToGuide(true);
    return played;
}

void PlayerController::askGuideFor(int index) {
    if (!_env.askGuide || index < 0 || index >= ring().size())
        return;
    const RingChannel& channel = ring().at(index);
    // insert() reports false for an id already in the set, so a channel is asked for once, however
    // often its banner shows. The id is tested first, so ids of 0 or less are neither stored nor
    // asked for.
    if (channel.streamId <= 0 || !_guideAsked.insert(channel.streamId).second)
        return;
    _env.askGuide(channel.streamId, channel.name);
}

QStringList PlayerController::controlButtons() const {
    QStringList names;
    for (const auto& name : playerButtons(hasChannels(), hasTrackChoices()))
        names.append(QString::fromStdString(name));
    return names;
}

QString PlayerController::buttonBeside(const QString& from, int step) const {
    return QString::fromStdString(
        playerButtonBeside(playerButtons(hasChannels(), hasTrackChoices()), from.toStdString(), step));
}

PlayerController::FocusTarget PlayerController::focusAfter(FocusEvent event, bool listShown, bool pickerOpen,
                                                           bool previousShown) const {
    const PlayerFocusState state{.controlsShown = overlayVisible(),
                                 .errorShown = hasError(),
                                 .listShown = listShown,
                                 .pickerOpen = pickerOpen,
                                 .previousShown = previousShown};
    // The enums are converted through int, so FocusEvent has to number its values as
    // PlayerFocusEvent does, and FocusTarget has to match the result of playerFocusAfter in the
    // same way.
    return FocusTarget(int(playerFocusAfter(PlayerFocusEvent(int(event)), state)));
}

// Called through the zapper's load hook. The index is not checked here, so it has to lie within
// the ring.
void PlayerController::_playIndex(int index) {
    const RingChannel& channel = ring().at(index);
    _title = channel.name;
    _url = channel.url;
    _error.reset();
    _isLoading = true;
    // The old stream's tracks are forgotten at once; those of the new one come in through
    // _onPlayerUpdate.
    _tracks.clear();
    // The engine is asked for the next stream before the page updates anything: it stops the
    // previous one and opens this one on its own threads while the page redraws. The engine and
    // its picture stay; only before the first start completed is there none to reuse.
    if (_player && _playerReady) {
        _loadInPlace();
    } else {
        // A player that is still starting is dropped, so its coroutine finds _player changed and
        // ends; the new start then reads the new _url.
        _disposePlayer();
        _startPlayer(false);
    }
    _saveToHistory();
    emit changed();
    emit progressChanged();
}

QCoro::Task<void> PlayerController::_loadInPlace() {
    const auto alive = _alive;
    const auto player = _player;
    // Needed beside the player check, because quick changes keep the same player: with loads 4 and
    // 5 both waiting, number 4 finds _loadGeneration at 5 and ends without calling play().
    const unsigned generation = ++_loadGeneration;
    const std::string url = _url;
    // A later change, a retry or the close supersedes this load.
    const auto stale = [&] {
        // *alive has to come first, since the other operands read members of an object that may be
        // gone.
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

void PlayerController::showInfo() {
    if (hasChannels()) {
        _zapper.showInfo();
        return;
    }
    if (!_showControls)
        _toggleControls();
    else
        _resetHideTimer();
}

void PlayerController::enterDigit(int digit) {
    _zapper.enterDigit(digit);
}

void PlayerController::toggleChannelList() {
    _zapper.toggleList();
}

void PlayerController::closeChannelList() {
    _zapper.closeList();
}

int PlayerController::seekStepMs() {
    return int(std::chrono::milliseconds(seekStep).count());
}

QString PlayerController::_formatDuration(qint64 ms) {
    // 3725000 ms is 3725 s: 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, giving
    // 1:02:05. 65900 ms gives 01:05, since the fraction is cut off and the hour is left out below
    // 1.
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
    // An index outside the list, such as the -1 passed by switchSubtitlesOff, takes the panel
    // subtitles off at once, without a download.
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
        // What the coroutine needs after its wait came in as parameters, which its frame keeps;
        // captures would live in the lambda object, which is gone by then. `self` may only be used
        // once *alive has been checked.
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
            self->_zapper.showMessage("The subtitles \"" + track.language() + "\" could not be loaded");
            co_return;
        }
        self->_subtitleIndex = index;
        self->_cues = std::move(cues);
        // Emptied so that no line of the old track lingers; the next tick of the sync timer fills
        // in the new track's cue.
        self->_subtitleText.clear();
        self->_subtitleAtTop = false;
        // A panel track replaces the file's own subtitles, which would otherwise show as well.
        if (self->_player && self->_tracks.embeddedSubtitleOn())
            self->_player->selectTrack(MediaTrackKind::subtitle, 0);
        emit self->changed();
    }(this, _alive, index, _subtitles[size_t(index)], _env.fetchSubtitle);
}

void PlayerController::_startSubtitleSync() {
    if (_subtitleTimer)
        _subtitleTimer->stop();
    _subtitleTimer = _env.timers->createTimer();
    // Repeats until it is stopped and reads _player and _cues anew at each tick, so it also serves
    // subtitles chosen later and does nothing while none are loaded.
    _subtitleTimer->start(subtitleInterval, true, [this] {
        if (!_player || _subtitleIndex < 0 || _cues.empty())
            return;
        const SubtitleCue* cue = subtitleCueAt(_cues, _player->value().position);
        std::string text = cue ? cue->text : std::string();
        const bool top = cue && cue->top;
        // A cue lasting 2 s spans about 8 ticks of 250 ms, and only the first of them signals.
        if ((text != _subtitleText || top != _subtitleAtTop) && _mounted) {
            _subtitleText = std::move(text);
            _subtitleAtTop = top;
            emit changed();
        }
    });
}

// ---- The file's own tracks ----

QVariantList PlayerController::trackChoices() const {
    QVariantList list;
    for (const auto& choice : _tracks.choices(_subtitles, _subtitleIndex))
        list.append(choice.toVariant());
    return list;
}

int PlayerController::initialTrackChoice() const {
    return PlayerTracks::initialChoice(_tracks.choices(_subtitles, _subtitleIndex));
}

void PlayerController::chooseTrack(const QVariantMap& choice) {
    const TrackChoice chosen = TrackChoice::fromVariant(choice);
    switch (chosen.kind) {
    case TrackChoice::Kind::audio:
        selectAudioTrack(chosen.id);
        break;
    case TrackChoice::Kind::subtitlesOff:
        switchSubtitlesOff();
        break;
    case TrackChoice::Kind::embeddedSubtitle:
        selectEmbeddedSubtitle(chosen.id);
        break;
    case TrackChoice::Kind::panelSubtitle:
        // For a panel track the id is its index in _subtitles; the audio and embedded kinds carry
        // the media track's own id.
        _loadSubtitle(int(chosen.id));
        break;
    }
}

void PlayerController::selectAudioTrack(qint64 id) {
    const MediaTrack* track = _tracks.find(MediaTrackKind::audio, id);
    if (!_player || !track)
        return;
    // Copied before selectTrack, because `track` points to data held by _tracks, which a player
    // update may replace.
    const std::string language = track->language;
    _player->selectTrack(MediaTrackKind::audio, id);
    _tracks.remember(MediaTrackKind::audio, language);
}

void PlayerController::selectEmbeddedSubtitle(qint64 id) {
    const MediaTrack* track = _tracks.find(MediaTrackKind::subtitle, id);
    if (!_player || !track)
        return;
    const std::string language = track->language;
    // The panel track goes off before the file's own comes on, so the two do not show together.
    // This emits changed, which is one more reason to have copied the language first.
    if (_subtitleIndex >= 0)
        _loadSubtitle(-1);
    _player->selectTrack(MediaTrackKind::subtitle, id);
    _tracks.remember(MediaTrackKind::subtitle, language);
}

void PlayerController::switchSubtitlesOff() {
    if (_player && _tracks.embeddedSubtitleOn()) {
        // Id 0 selects no subtitle track, and "no" is remembered in place of a language.
        _player->selectTrack(MediaTrackKind::subtitle, 0);
        _tracks.remember(MediaTrackKind::subtitle, "no");
    }
    // Runs in both cases, so a panel track is cleared even when the file's own subtitles were not
    // on.
    _loadSubtitle(-1);
}
