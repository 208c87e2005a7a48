#pragma once

// List models that show a holder's shared lists to QML without copying them. A model keeps a pointer
// to one immutable list; texts become QStrings only when a view asks for a row it shows.

#include "providers/shared_list.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

#include "models/category.h"
#include "models/channel.h"
#include "models/epg.h"
#include "models/series.h"
#include "models/vod_item.h"

// What QML sees of every list model: the row count and a whole row by position.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    virtual int count() const = 0;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }

    // Every role of one row, for delegates that hand a record on (an empty map outside the list).
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();
};

template <typename T> class ListModelOf : public RecordListModel {
public:
    struct Role {
        QByteArray name;
        QVariant (*value)(const T&);
    };

    ListModelOf(const std::vector<Role>& roles, QObject* parent)
        : RecordListModel(parent), _roles(roles), _list(emptySharedList<T>()) {}

    // Shows `list`; a list that is already shown (same pointer) changes nothing.
    void setList(SharedList<T> list) {
        if (!list)
            list = emptySharedList<T>();
        if (list == _list)
            return;
        const int before = count();
        beginResetModel();
        _list = std::move(list);
        endResetModel();
        if (before != count())
            emit countChanged();
    }

    // Keeps the model on `source()` whenever `holder` notifies.
    template <typename Holder> void follow(Holder* holder, std::function<SharedList<T>()> source) {
        setList(source());
        QObject::connect(holder, &Holder::changed, this,
                         [this, source = std::move(source)] { setList(source()); });
    }

    const SharedList<T>& list() const { return _list; }
    int count() const override { return int(_list->size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        const int column = role - Qt::UserRole;
        if (!index.isValid() || row < 0 || row >= count() || column < 0 || column >= int(_roles.size()))
            return {};
        return _roles[size_t(column)].value((*_list)[size_t(row)]);
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (size_t i = 0; i < _roles.size(); ++i)
            names.insert(Qt::UserRole + int(i), _roles[i].name);
        return names;
    }

private:
    const std::vector<Role>& _roles;
    SharedList<T> _list;
};

// Roles: categoryId, categoryName.
class CategoryListModel : public ListModelOf<StreamCategory> {
public:
    explicit CategoryListModel(QObject* parent = nullptr);
};

// Roles: streamId, name, streamIcon, num, tvArchive.
class ChannelListModel : public ListModelOf<LiveChannel> {
public:
    explicit ChannelListModel(QObject* parent = nullptr);
};

// Roles: streamId, name, streamIcon, containerExtension, rating (undefined when the panel gave none).
class VodListModel : public ListModelOf<VodItem> {
public:
    explicit VodListModel(QObject* parent = nullptr);
};

// Roles: seriesId, name, cover, plot, rating (plot and rating undefined when absent).
class SeriesListModel : public ListModelOf<Series> {
public:
    explicit SeriesListModel(QObject* parent = nullptr);
};

// Roles: seasonNumber, episodeCount.
class SeasonListModel : public ListModelOf<Season> {
public:
    explicit SeasonListModel(QObject* parent = nullptr);
};

// Roles: id, episodeNum, season, title, containerExtension, directSource (undefined when absent).
class EpisodeListModel : public ListModelOf<Episode> {
public:
    explicit EpisodeListModel(QObject* parent = nullptr);
};

// Roles: title, description, start, end (local date-times), and isNow, isPast, progress,
// durationMinutes worked out from the clock whenever a view reads them.
class EpgProgramListModel : public ListModelOf<EpgProgram> {
public:
    explicit EpgProgramListModel(QObject* parent = nullptr);
};

// The episodes of one season of a shared season list, sharing its ownership (no copy).
SharedList<Episode> episodesOf(const SharedList<Season>& seasons, int seasonIndex);

// A single record as the same role map its list model gives, for one-off reads from QML.
QVariantMap programMap(const EpgProgram& program);
