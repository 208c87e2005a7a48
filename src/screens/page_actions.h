#pragma once

// The actions of a browsing page that open the player. A page creates one of these and sets
// `shown` to false when it is taken off the navigation stack; an action that waited for the panel
// (the subtitle lookup) opens nothing once its page is gone.

#include "models/epg.h"
#include "models/series.h"
#include "screens/player_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <string>

class PageActions : public QObject {
    Q_OBJECT
    // True from creation until the page leaves the screen.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    using Api = SourcePtr;

    explicit PageActions(QObject* parent = nullptr);

    bool shown() const { return _shown; }
    void setShown(bool shown);

    // Each returns whether the player was asked for (playerRequested emitted). Without a
    // source nothing happens.
    bool playChannel(const Api& source, long long streamId, const std::string& name,
                     const std::string& extension);
    // A live channel of a list the page shows; the player then changes channels within the list.
    bool playChannelIn(const Api& source, std::vector<RingChannel> channels, long long streamId,
                       const std::string& extension);
    bool replay(const Api& source, long long streamId, const std::string& channelName,
                const EpgProgram& program);
    QCoro::Task<bool> playVod(Api source, long long streamId, std::string name, std::string extension);
    QCoro::Task<bool> playEpisode(Api source, std::string seriesName, long long seriesId, Episode episode);

    // For QML: `source` is ServerProvider.source (undefined when not connected).
    Q_INVOKABLE void playChannel(const QVariant& source, qint64 streamId, const QString& name,
                                 const QString& extension);
    // `channels` is the list model the page shows (or a list of channel maps): streamId, name,
    // streamIcon or logo, num or number. The channel is found in it by its stream id.
    Q_INVOKABLE void playChannelIn(const QVariant& source, const QVariant& channels, qint64 streamId,
                                   const QString& extension);
    // `program` as the guide's list model gives a row: title, description, start, end.
    Q_INVOKABLE void replay(const QVariant& source, qint64 streamId, const QString& channelName,
                            const QVariantMap& program);
    Q_INVOKABLE void playVod(const QVariant& source, qint64 streamId, const QString& name,
                             const QString& extension);
    // `episode` as the episode list model gives a row: id, episodeNum, season, title,
    // containerExtension, directSource.
    Q_INVOKABLE void playEpisode(const QVariant& source, const QString& seriesName, qint64 seriesId,
                                 const QVariantMap& episode);

    static Api sourceOf(const QVariant& source);
    static EpgProgram programFrom(const QVariantMap& program);
    static Episode episodeFrom(const QVariantMap& episode);

signals:
    void shownChanged();
    // Push the player page with these arguments: title, url, isLive, subtitles.
    void playerRequested(const QVariantMap& arguments);

protected:
    // Awaits the request and opens the player only when this page is still shown.
    QCoro::Task<bool> openWhenShown(QCoro::Task<PlayerRequest> request);

private:
    bool _shown = true;
};
