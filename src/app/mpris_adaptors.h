/*
 * Declares what the desktop sees on the bus. The root adaptor answers with fixed values and passes
 * on only Raise, while the player adaptor reads its changing values from the session and passes on
 * the transport commands. The properties have no NOTIFY signal, so the session announces changes
 * itself; only Seeked leaves through an adaptor signal.
 */
#pragma once

// The two MPRIS2 interfaces as Qt D-Bus adaptors of a MediaSession. Names follow the interface
// definitions exactly (upper-case members), since Qt D-Bus exports them as they are written.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

class MediaSession;

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(MediaSession* session);

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Orv Player"); }
    QString desktopEntry() const { return QStringLiteral("org.orvplayer.OrvPlayer"); }
    // Nothing can be opened from outside: streams need the signed-in panel.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    // The interface requires the method; as CanQuit is false, a call is accepted and does nothing.
    void Quit() {}

private:
    MediaSession* _session;
};

// MinimumRate and MaximumRate read through rate(), and CanPause through canPlay(), so the values
// in each group cannot disagree.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MediaSession* session);

    QString playbackStatus() const;
    // Playback runs at normal speed only, at the player's own volume.
    double rate() const { return 1.0; }
    // Rate and Volume are writable in the interface, so a write is accepted and dropped; the next
    // read gives 1.0 again.
    void setRate(double) {}
    double volume() const { return 1.0; }
    void setVolume(double) {}
    QVariantMap metadata() const;
    qlonglong position() const;
    // Channel zapping is not there yet.
    bool canGoNext() const { return false; }
    bool canGoPrevious() const { return false; }
    bool canPlay() const;
    bool canSeek() const;
    // MPRIS clients take the other Can... properties as false when this one is, so it must stay
    // true for the controls to work.
    bool canControl() const { return true; }

public slots:
    void Next() {}
    void Previous() {}
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // Offset is relative, in microseconds, and negative to go back; SetPosition below takes an
    // absolute position.
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // Does nothing, in line with the empty scheme and MIME type lists of the root interface.
    void OpenUri(const QString&) {}

signals:
    // Carries the new absolute position in microseconds, not the distance jumped.
    void Seeked(qlonglong Position);

private:
    MediaSession* _session;
};
