#pragma once

// The guide screen's rows: the live channels (all of them, or one category's) with where each
// stands in the stored guide. Programmes are not copied into the model: a row asks for the
// programmes of the time window it shows, when it shows them.

#include "models/channel.h"
#include "services/source.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class FavoritesProvider;
class GuideProvider;

class GuideGridModel : public QAbstractListModel {
    Q_OBJECT
    // The guide holder the programmes are read from (GuideProvider in QML).
    Q_PROPERTY(QObject* guide READ guide WRITE setGuide NOTIFY guideChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY loadingChanged)
    // Only the channels marked as favourites (FavoritesProvider in `favourites`).
    Q_PROPERTY(bool favouritesOnly READ favouritesOnly WRITE setFavouritesOnly NOTIFY filterChanged)
    Q_PROPERTY(QObject* favourites READ favourites WRITE setFavourites NOTIFY filterChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, NumberRole, LogoRole, StreamIdRole, ArchivedRole, InGuideRole };
    // What Select does on a programme.
    enum Action { Play, Replay, Details };
    Q_ENUM(Action)

    explicit GuideGridModel(QObject* parent = nullptr);

    QObject* guide() const;
    void setGuide(QObject* guide);
    int count() const { return int(_channels.size()); }
    bool loading() const { return _loading; }
    QString error() const { return _error; }
    bool favouritesOnly() const { return _favouritesOnly; }
    void setFavouritesOnly(bool only);
    QObject* favourites() const;
    void setFavourites(QObject* favourites);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The channels of a category (empty: every live channel). Never fails: the reason shows in `error`.
    QCoro::Task<void> load(SourcePtr source, std::string categoryId);
    Q_INVOKABLE void load(const QVariant& source, const QString& categoryId);
    // Shows these channels (through the favourites filter), for callers that already hold them.
    void setChannels(std::vector<LiveChannel> channels);

    // Programmes of a row overlapping [from, to) (epoch seconds), by start: title, description,
    // start, stop (epoch seconds).
    Q_INVOKABLE QVariantList programmes(int row, double from, double to) const;
    // The programme of a row to focus at a moment: the one on then, else the next, else the last
    // before it; an empty map when the row has nothing within a day of it.
    Q_INVOKABLE QVariantMap programmeAt(int row, double time) const;
    // The programme before (-1) or after (+1) the one starting at `start`; empty at either end.
    Q_INVOKABLE QVariantMap neighbour(int row, double start, int direction) const;
    Q_INVOKABLE int selectAction(int row, double start, double stop, double now) const;
    // name, streamId, archived of a row.
    Q_INVOKABLE QVariantMap channel(int row) const;
    // The row of a channel by its stream id; -1 when it is not shown.
    Q_INVOKABLE int rowOf(qint64 streamId) const;
    // The first row shown whose channel the stored guide channel `key` describes; -1 when none.
    int rowOfGuideChannel(const std::string& key) const;
    Q_INVOKABLE int rowOfGuideKey(const QString& key) const { return rowOfGuideChannel(key.toStdString()); }

signals:
    void guideChanged();
    void countChanged();
    void loadingChanged();
    void filterChanged();
    // The stored guide was replaced: rows read their programmes again.
    void programmesChanged();

private:
    void _map();
    void _filter();
    const std::string* _key(int row) const;

    QPointer<GuideProvider> _guide;
    QPointer<FavoritesProvider> _favourites;
    bool _favouritesOnly = false;
    std::vector<LiveChannel> _all;                   // as loaded
    std::vector<LiveChannel> _channels;              // as shown
    std::vector<std::optional<std::string>> _keys;   // each channel's stored guide channel
    std::unordered_map<std::string, int> _rowsByKey; // the first row of each stored guide channel
    bool _loading = false;
    QString _error;
    int _generation = 0;
};
