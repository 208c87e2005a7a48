#pragma once

#include "core/timer_source.h"
#include "models/subtitle.h"
#include "player/subtitles.h"
#include "player/video_player.h"
#include "screens/channel_zapper.h"
#include "screens/player_focus.h"
#include "screens/player_keys.h"
#include "screens/player_page_environment.h"
#include "screens/player_tracks.h"
#include "screens/resume_point.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::shared_ptr<VideoPlayer>)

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
    // The guide key opens a full guide over this live page (the page's navigation can push one).
    Q_PROPERTY(bool guideAvailable READ guideAvailable WRITE setGuideAvailable NOTIFY changed)
    // The track picker's entries, each {section, label, marked, kind, id}, and the one its focus
    // starts on.
    Q_PROPERTY(QVariantList trackChoices READ trackChoices NOTIFY changed)
    Q_PROPERTY(int initialTrackChoice READ initialTrackChoice NOTIFY changed)
    // The controls' buttons shown, in the order Left/Right move through them.
    Q_PROPERTY(QStringList controlButtons READ controlButtons NOTIFY changed)
    // The guide opened over this page has played something here: leaving goes back to the guide.
    Q_PROPERTY(bool returnsToGuide READ returnsToGuide WRITE setReturnsToGuide NOTIFY changed)

public:
    enum KeyEventKind { KeyDown, KeyRepeat, KeyUp };
    Q_ENUM(KeyEventKind)
    // What happened to what held the focus, and who takes it then (see player_focus.h).
    enum FocusEvent { ControlsHidden, ErrorShown, ErrorCleared, ListClosed, PickerClosed, IntoControls };
    Q_ENUM(FocusEvent)
    enum FocusTarget { KeepFocus, PageFocus, RetryFocus, PlayPauseFocus, PreviousFocus };
    Q_ENUM(FocusTarget)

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
    // What the guide opened over this page chose (a player request: title, url, isLive, channels,
    // channelIndex): a live channel plays here (true) and leaving then returns to the guide;
    // anything else is for a page of its own (false).
    Q_INVOKABLE bool playFromGuide(const QVariantMap& request);
    Q_INVOKABLE FocusTarget focusAfter(FocusEvent event, bool listShown, bool pickerOpen,
                                       bool previousShown = true) const;
    // The button beside `from` among controlButtons, held at both ends.
    Q_INVOKABLE QString buttonBeside(const QString& from, int step) const;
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
    // One of the picker's entries (as trackChoices gave it when the picker opened).
    Q_INVOKABLE void chooseTrack(const QVariantMap& choice);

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
    QVariantList audioTracks() const { return _tracks.list(MediaTrackKind::audio); }
    QVariantList embeddedSubtitles() const { return _tracks.list(MediaTrackKind::subtitle); }
    const std::vector<MediaTrack>& tracks() const { return _tracks.all(); }
    bool hasTrackChoices() const { return _tracks.hasChoices(hasSubtitles()); }
    bool subtitlesOn() const { return _subtitleIndex >= 0 || _tracks.embeddedSubtitleOn(); }
    QVariantList trackChoices() const;
    int initialTrackChoice() const;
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
    const ChannelRing& ring() const { return _zapper.ring(); }
    int playingIndex() const { return _zapper.playingIndex(); }
    int previousIndex() const { return _zapper.previousIndex(); }
    bool hasChannels() const { return _isLive && _zapper.holdsChannel(); }
    QVariantMap playingChannel() const;
    bool bannerVisible() const { return _zapper.bannerVisible(); }
    int bannerIndex() const { return _zapper.bannerIndex(); }
    QVariantMap bannerChannel() const;
    QString numberEntry() const { return QString::fromStdString(_zapper.digits()); }
    QString channelMessage() const { return QString::fromStdString(_zapper.message()); }
    bool channelListVisible() const { return _zapper.listVisible(); }
    bool guideAvailable() const { return _guideAvailable; }
    QStringList controlButtons() const;
    bool returnsToGuide() const { return _returnsToGuide; }
    void setReturnsToGuide(bool returns);
    void setGuideAvailable(bool available);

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
    // The guide key on a live page: the page opens the full guide over itself.
    void guideRequested();

private:
    QCoro::Task<void> _startPlayer(bool firstStart);
    QCoro::Task<void> _resumeIfNeeded(bool firstStart);
    void _saveToHistory();
    void _startPositionSaving();
    void emitProgressIfChanged();
    void _playIndex(int index);
    QCoro::Task<void> _loadInPlace();
    PlayerKeyState keyState() const;
    void askGuideFor(int index);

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
    PlayerTracks _tracks;
    ResumePoint _resume;
    ChannelZapper _zapper;
    bool _playerReady = false; // a start completed: the next channel loads into the same player
    unsigned _loadGeneration = 0;
    bool _guideAvailable = false;
    bool _returnsToGuide = false;
    std::set<long long> _guideAsked; // the channels whose short guide this page asked for

    bool _opened = false;
    bool _mounted = false;
    // Cleared when this object goes, so that coroutines resuming later leave it alone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // What progressChanged last announced.
    long long _shownSecond = -1, _shownDuration = -1;
    bool _shownPlaying = false;
};
