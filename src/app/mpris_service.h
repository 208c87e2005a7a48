#pragma once

#include "screens/player_controller.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QWindow>

// The desktop's media controls and media keys (MPRIS2 on the session bus) for one player page.
// While it is attached to a page's controller it owns the bus name
// "org.mpris.MediaPlayer2.orvplayer" (or a per-process ".instance<pid>" name when another copy
// of the program holds that one) and the object /org/mpris/MediaPlayer2; both go when it is
// destroyed with its page. Without a session bus it does nothing.
//
// What is published is the page's title, the artwork address and, for films, the length and
// position. The stream address is never published: it carries the account's credentials.
class MediaSession : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The page's PlayerController (typed QObject here: QML hands over the foreign type's object).
    Q_PROPERTY(QObject* controller READ controllerObject WRITE setControllerObject NOTIFY controllerChanged)
    // Logo or poster address (only http and https addresses without user information are shown).
    Q_PROPERTY(QString artUrl READ artUrl WRITE setArtUrl NOTIFY metadataInputChanged)
    // The programme now showing on a live channel, when known.
    Q_PROPERTY(QString programme READ programme WRITE setProgramme NOTIFY metadataInputChanged)
    // The window that Raise brings forward.
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString busName READ busName NOTIFY registrationChanged)

public:
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
    static QString preferredBusName() { return QStringLiteral("org.mpris.MediaPlayer2.orvplayer"); }

    explicit MediaSession(QObject* parent = nullptr);
    ~MediaSession() override;

    PlayerController* controller() const { return _controller; }
    void setController(PlayerController* controller);
    QObject* controllerObject() const { return _controller; }
    void setControllerObject(QObject* controller) {
        setController(qobject_cast<PlayerController*>(controller));
    }
    QString artUrl() const { return _artUrl; }
    void setArtUrl(const QString& url);
    QString programme() const { return _programme; }
    void setProgramme(const QString& programme);
    QWindow* window() const { return _window; }
    void setWindow(QWindow* window);
    // The bus name held now; empty when not registered.
    QString busName() const { return _busName; }

    void classBegin() override { _complete = false; }
    void componentComplete() override;

    // The values and operations of the two interfaces (times in microseconds, as MPRIS counts).
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong positionUs() const;
    bool canPlay() const;
    bool canSeek() const;
    QString trackId() const { return _trackId; }
    void play();
    void pause();
    void playPause();
    void stop();
    void seek(qlonglong offsetUs);
    void setPosition(const QString& trackId, qlonglong positionUs);
    void raise();

    // The title shown: a live channel's name with the programme now showing, otherwise the page's title.
    static QString displayTitle(const QString& title, bool isLive, const QString& programme);
    // What may be published of a picture's address: a picture address (isPictureAddress) without
    // its user information, query and fragment; empty for anything else.
    static QString publishableArtUrl(const QString& url);

signals:
    void controllerChanged();
    void metadataInputChanged();
    void windowChanged();
    void registrationChanged();
    void seeked(qlonglong positionUs);

private:
    void _register();
    void _unregister();
    // Announces every property of the player interface that differs from what was last announced,
    // and a Seeked signal when the position jumped.
    void _announceChanges();
    QVariantMap _playerProperties() const;

    QPointer<PlayerController> _controller;
    QPointer<QWindow> _window;
    QString _artUrl;
    QString _programme;
    QString _busName;
    const QString _trackId;
    bool _complete = true;
    QVariantMap _announced;
    // Where the position was at the last change, and since when: a position far from where
    // playback would have carried it is a seek.
    qlonglong _lastPositionUs = -1;
    bool _lastPlaying = false;
    QElapsedTimer _sinceLastPosition;
};
