#pragma once

#include "core/timer_source.h"
#include "models/subtitle.h"
#include "player/playback_store.h"
#include "player/subtitles.h"
#include "player/track_language_store.h"
#include "player/video_player.h"
#include "screens/channel_ring.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::shared_ptr<VideoPlayer>)

// Everything the player page reaches outside itself, so that tests can replace each part.
struct PlayerEnvironment {
    VideoPlayerFactory createPlayer;
    std::shared_ptr<PlaybackStore> store;
    std::shared_ptr<TimerSource> timers;
    // Downloads and parses one subtitle file; throws on any failure.
    std::function<QCoro::Task<std::vector<SubtitleCue>>(std::string url)> fetchSubtitle;
    // The languages chosen among a file's own tracks; none keeps no preference.
    std::shared_ptr<TrackLanguageStore> trackLanguages;
    // What a live channel shows now and next, from the guide holders; none leaves the banner's
    // programme lines empty.
    std::function<ChannelSchedule(long long streamId, const std::string& name)> schedule;

    // The environment of pages created without one (by QML): what the application installed at
    // start (src/app); without it, Qt timers and no player or history, so that opening fails.
    static PlayerEnvironment application();
    static void setApplication(std::function<PlayerEnvironment()> make);
};

// The state and rules of the full-screen player page. The page's QML binds to its properties and
// calls its operations; it owns the video player and the page's timers, and nothing outlives it.
//
// Life: set title, url, isLive and subtitles (or pass them to the constructor), call open() once
// when the page shows, close() (or destroy it) when the page goes.
class PlayerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive WRITE setIsLive NOTIFY changed)
    Q_PROPERTY(QVariantList subtitles READ subtitleList WRITE setSubtitleList NOTIFY changed)
    Q_PROPERTY(QStringList subtitleLanguages READ subtitleLanguages NOTIFY changed)
    Q_PROPERTY(bool hasSubtitles READ hasSubtitles NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool showControls READ showControls NOTIFY changed)
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY changed)
    Q_PROPERTY(bool showLoadingIndicator READ showLoadingIndicator NOTIFY changed)
    Q_PROPERTY(int aspectMode READ aspectModeIndex NOTIFY changed)
    Q_PROPERTY(QString aspectLabel READ aspectLabel NOTIFY changed)
    Q_PROPERTY(bool showAspectLabel READ showAspectLabel NOTIFY changed)
    Q_PROPERTY(int subtitleIndex READ subtitleIndex NOTIFY changed)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY changed)
    // The shown cue asks for the top of the picture ({\an8}, line:0).
    Q_PROPERTY(bool subtitleAtTop READ subtitleAtTop NOTIFY changed)
    // The file's own tracks, each {id, label, selected}, in the file's order.
    Q_PROPERTY(QVariantList audioTracks READ audioTracks NOTIFY changed)
    Q_PROPERTY(QVariantList embeddedSubtitles READ embeddedSubtitles NOTIFY changed)
    // Something to choose in the track picker: panel subtitles, embedded ones, or two audio tracks.
    Q_PROPERTY(bool hasTrackChoices READ hasTrackChoices NOTIFY changed)
    // Subtitles show: a panel track or an embedded one is selected.
    Q_PROPERTY(bool subtitlesOn READ subtitlesOn NOTIFY changed)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY changed)
    Q_PROPERTY(QVariant player READ player NOTIFY changed)
    // Playback values, read afresh from the player; progressChanged follows them once per second.
    Q_PROPERTY(double position READ positionMs NOTIFY progressChanged)
    Q_PROPERTY(double duration READ durationMs NOTIFY progressChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY progressChanged)
    Q_PROPERTY(bool showTimeRow READ showTimeRow NOTIFY progressChanged)
    Q_PROPERTY(bool showLiveBadge READ isLive NOTIFY changed)
    // How far one seek step (the arrows, the overlay's buttons) moves.
    Q_PROPERTY(int seekStepMs READ seekStepMs CONSTANT)
    // The screensaver is held: while a picture plays, and while the next live channel loads (a
    // channel change does not let it go).
    Q_PROPERTY(bool keepScreenOn READ keepScreenOn NOTIFY changed)
    // The live channels the page was opened from, each {streamId, name, logo, num, url}, and the
    // position of the one playing; set before open(), like the other arguments.
    Q_PROPERTY(QVariantList channels READ channelList WRITE setChannelList NOTIFY channelsChanged)
    Q_PROPERTY(int channelIndex READ playingIndex WRITE setChannelIndex NOTIFY changed)
    // Channel changes work: a live stream opened from a list of channels.
    Q_PROPERTY(bool hasChannels READ hasChannels NOTIFY changed)
    Q_PROPERTY(QVariantMap playingChannel READ playingChannel NOTIFY changed)
    // The banner: the channel the keys point at (it follows a held key before anything loads).
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY channelUiChanged)
    Q_PROPERTY(QVariantMap bannerChannel READ bannerChannel NOTIFY channelUiChanged)
    // The digits typed so far ("" hides the entry box) and a short message ("" for none).
    Q_PROPERTY(QString numberEntry READ numberEntry NOTIFY channelUiChanged)
    Q_PROPERTY(QString channelMessage READ channelMessage NOTIFY channelUiChanged)
    Q_PROPERTY(bool channelListVisible READ channelListVisible NOTIFY channelUiChanged)

public:
    enum KeyEventKind { KeyDown, KeyRepeat, KeyUp };
    Q_ENUM(KeyEventKind)

    explicit PlayerController(QObject* parent = nullptr);
    PlayerController(std::string title, std::string url, bool isLive, std::vector<SubtitleTrack> subtitles,
                     PlayerEnvironment environment, QObject* parent = nullptr);
    ~PlayerController() override;

    // Page start and end.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    // Player lifecycle.
    Q_INVOKABLE void _retry();
    void _onPlayerUpdate();
    void _disposePlayer();

    // Controls and keys.
    Q_INVOKABLE void _seekRelative(qint64 offsetMs);
    Q_INVOKABLE void _playOrPause();
    Q_INVOKABLE void _toggleControls();
    Q_INVOKABLE void _resetHideTimer();
    Q_INVOKABLE void _cycleAspect();
    // The time line's slider: seek there (when a player exists), then another 8 s of controls.
    Q_INVOKABLE void seekFromSlider(double positionMs);
    // True when handled; an ignored key passes on to the enclosing handlers.
    Q_INVOKABLE bool _handleRemoteKey(int key, KeyEventKind kind);
    Q_INVOKABLE static QString _formatDuration(qint64 ms);
    static int seekStepMs();

    // Live channels. A step moves the banner at once and loads once the keys rest (or on release).
    Q_INVOKABLE void _stepChannel(int delta);
    // Loads the channel at this position of the list in the running player.
    Q_INVOKABLE void switchToChannel(int index);
    Q_INVOKABLE void previousChannel();
    // Plays the channel at `index` of another list (the guide's rows) in this live page: the
    // position of the page's own list when the channel is in it, otherwise that list takes the
    // place of the page's. False (nothing changes) for a page that plays no live stream.
    Q_INVOKABLE bool playChannelOf(const QVariantList& channels, int index);
    Q_INVOKABLE void enterDigit(int digit);
    // The banner for 4 s; for a film, the controls.
    Q_INVOKABLE void showInfo();
    Q_INVOKABLE void toggleChannelList();
    Q_INVOKABLE void closeChannelList();
    // {nowTitle, nowStart, nowEnd, nowProgress, nextTitle, nextStart} of a channel, parts missing
    // when the guide holders know nothing.
    Q_INVOKABLE QVariantMap scheduleFor(qint64 streamId, const QString& name) const;

    // Subtitles.
    Q_INVOKABLE void _showSubtitlePicker();
    Q_INVOKABLE void _loadSubtitle(int index);
    void _startSubtitleSync();
    // The file's own tracks: switch at once and remember the language for the next film. An
    // embedded subtitle track replaces a panel one (and the other way round); id 0 is off.
    Q_INVOKABLE void selectAudioTrack(qint64 id);
    Q_INVOKABLE void selectEmbeddedSubtitle(qint64 id);
    // "Off" in the picker: neither panel nor embedded subtitles.
    Q_INVOKABLE void switchSubtitlesOff();

    QString title() const { return QString::fromStdString(_title); }
    QString url() const { return QString::fromStdString(_url); }
    bool isLive() const { return _isLive; }
    void setTitle(const QString& title);
    void setUrl(const QString& url);
    void setIsLive(bool isLive);
    QVariantList subtitleList() const;
    void setSubtitleList(const QVariantList& tracks);
    const std::vector<SubtitleTrack>& subtitles() const { return _subtitles; }
    QStringList subtitleLanguages() const;
    bool hasSubtitles() const { return !_subtitles.empty(); }

    bool isLoading() const { return _isLoading; }
    bool hasError() const { return _error.has_value(); }
    QString error() const { return _error ? QString::fromStdString(*_error) : QString(); }
    const std::optional<std::string>& errorText() const { return _error; }
    bool showControls() const { return _showControls; }
    bool overlayVisible() const { return _showControls && !_error; }
    bool showLoadingIndicator() const { return _isLoading && !_error; }
    AspectMode aspectMode() const { return _aspectMode; }
    int aspectModeIndex() const { return int(_aspectMode); }
    QString aspectLabel() const { return QString::fromUtf8(aspectModeLabel(_aspectMode)); }
    bool showAspectLabel() const { return _showAspectLabel; }
    int subtitleIndex() const { return _subtitleIndex; }
    QString subtitleText() const { return QString::fromStdString(_subtitleText); }
    const std::vector<SubtitleCue>& cues() const { return _cues; }
    bool subtitleAtTop() const { return _subtitleAtTop; }
    QVariantList audioTracks() const { return trackList(MediaTrackKind::audio); }
    QVariantList embeddedSubtitles() const { return trackList(MediaTrackKind::subtitle); }
    const std::vector<MediaTrack>& tracks() const { return _tracks; }
    bool hasTrackChoices() const;
    bool subtitlesOn() const;
    bool embeddedSubtitleOn() const;
    bool hasPlayer() const { return _player != nullptr; }
    QVariant player() const;
    std::shared_ptr<VideoPlayer> videoPlayer() const { return _player; }
    double positionMs() const;
    double durationMs() const;
    bool isPlaying() const;
    bool showTimeRow() const { return !_isLive && durationMs() >= 1000; }
    bool isMounted() const { return _mounted; }
    bool keepScreenOn() const { return isPlaying() || (_isLive && _mounted && _isLoading && !_error); }

    QVariantList channelList() const;
    void setChannelList(const QVariantList& channels);
    void setChannels(std::vector<RingChannel> channels, int index);
    void setChannelIndex(int index);
    const ChannelRing& ring() const { return _ring; }
    int playingIndex() const { return _playingIndex; }
    int previousIndex() const { return _previousIndex; }
    bool hasChannels() const { return _isLive && _playingIndex >= 0 && _playingIndex < _ring.size(); }
    QVariantMap playingChannel() const;
    bool bannerVisible() const { return _bannerVisible; }
    int bannerIndex() const { return _bannerIndex; }
    QVariantMap bannerChannel() const;
    QString numberEntry() const { return QString::fromStdString(_digits); }
    QString channelMessage() const { return QString::fromStdString(_channelMessage); }
    bool channelListVisible() const { return _channelListVisible; }

signals:
    void changed();
    void progressChanged();
    // A back key asked to leave the page; the page pops itself (which closes this object).
    void closeRequested();
    // The subtitle button was pressed: the page opens its picker sheet.
    void subtitlePickerRequested();
    // The list of channels was set (before open()).
    void channelsChanged();
    // The banner, number entry, message or channel list changed.
    void channelUiChanged();
    // Down while the controls show (or the error panel does): the page focuses their buttons.
    void focusControlsRequested();

private:
    QCoro::Task<void> _startPlayer(bool firstStart);
    QCoro::Task<void> _resumeIfNeeded(bool firstStart);
    void _saveToHistory();
    void _startPositionSaving();
    void startPositionLookup();
    void emitProgressIfChanged();
    QVariantList trackList(MediaTrackKind kind) const;
    const MediaTrack* findTrack(MediaTrackKind kind, long long id) const;
    void rememberLanguage(MediaTrackKind kind, const std::string& language);
    bool isChannelKey(int key) const;
    void commitPendingChannel();
    void _zapTo(int index);
    void _playIndex(int index);
    QCoro::Task<void> _loadInPlace();
    void showBannerFor(int index);
    void finishNumberEntry();
    void showChannelMessage(std::string text);

    // "<kind>\"<title>\": <reason>", or without the title part when there is none.
    std::string _failureText(const char* kind, const std::string& reason) const;
    std::string _title;
    std::string _url;
    bool _isLive = false;
    std::vector<SubtitleTrack> _subtitles;
    PlayerEnvironment _env;

    // Page state.
    std::shared_ptr<VideoPlayer> _player;
    int _listenerId = 0;
    bool _isLoading = true;
    std::optional<std::string> _error;
    std::unique_ptr<Timer> _positionTimer;
    bool _showControls = true;
    std::unique_ptr<Timer> _hideTimer;
    AspectMode _aspectMode = AspectMode::fit;
    bool _showAspectLabel = false;
    std::vector<std::unique_ptr<Timer>> _aspectLabelTimers;
    std::vector<SubtitleCue> _cues;
    int _subtitleIndex = -1;
    std::string _subtitleText;
    bool _subtitleAtTop = false;
    std::unique_ptr<Timer> _subtitleTimer;
    std::vector<MediaTrack> _tracks; // as the player last reported them

    // Live channels.
    ChannelRing _ring;
    int _playingIndex = -1;
    int _pendingIndex = -1; // where stepping keys point; loaded when they rest
    int _previousIndex = -1;
    std::unique_ptr<Timer> _settleTimer;
    bool _bannerVisible = false;
    int _bannerIndex = -1;
    std::unique_ptr<Timer> _bannerTimer;
    std::string _digits;
    std::unique_ptr<Timer> _numberTimer;
    std::string _channelMessage;
    std::unique_ptr<Timer> _messageTimer;
    bool _channelListVisible = false;
    bool _playerReady = false; // a start completed: the next channel loads into the same player
    unsigned _loadGeneration = 0;

    bool _opened = false;
    bool _mounted = false;
    // Cleared when this object goes, so that coroutines resuming later leave it alone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    struct PositionLookup;
    std::shared_ptr<PositionLookup> _lookup;
    // What progressChanged last announced.
    long long _shownSecond = -1, _shownDuration = -1;
    bool _shownPlaying = false;
};
