#pragma once

#include "models/category.h"
#include "models/series.h"
#include "providers/catalogue_load.h"
#include "providers/list_models.h"
#include "providers/shared_list.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <string>
#include <unordered_map>

// Series categories, the series of every category opened and the seasons of every series opened,
// kept until the connection closes.
class SeriesProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingCategories READ isLoadingCategories NOTIFY changed)
    Q_PROPERTY(bool isLoadingSeries READ isLoadingSeries NOTIFY changed)
    Q_PROPERTY(bool isLoadingSeasons READ isLoadingSeasons NOTIFY changed)
    Q_PROPERTY(QString error READ errorForQml NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(RecordListModel* categories READ categoriesModel CONSTANT)

public:
    using SeriesCache = std::unordered_map<std::string, SharedList<Series>>;
    using SeasonCache = std::unordered_map<long long, SharedList<Season>>;

    explicit SeriesProvider(QObject* parent = nullptr);

    const SharedList<StreamCategory>& categories() const { return _categories; }
    const SeriesCache& seriesByCategory() const { return _seriesByCategory; }
    const SeasonCache& seasonsBySeries() const { return _seasonsBySeries; }
    bool isLoadingCategories() const { return _isLoadingCategories; }
    bool isLoadingSeries() const { return _isLoadingSeries; }
    bool isLoadingSeasons() const { return _isLoadingSeasons; }
    const std::optional<std::string>& error() const { return _state.error; }

    QCoro::Task<void> loadCategories(ApiPtr api);
    QCoro::Task<void> loadSeries(ApiPtr api, std::string categoryId);
    QCoro::Task<void> loadSeasons(ApiPtr api, long long seriesId);
    SharedList<Series> seriesFor(const std::string& categoryId) const;
    // Null when the seasons were never loaded, so "never loaded" and "no seasons" stay apart.
    SharedList<Season> seasonsFor(long long seriesId) const;
    Q_INVOKABLE void clear();

    Q_INVOKABLE void loadCategories(const QVariant& api);
    Q_INVOKABLE void loadSeries(const QVariant& api, const QString& categoryId);
    Q_INVOKABLE void loadSeasons(const QVariant& api, qint64 seriesId);
    Q_INVOKABLE bool hasSeasons(qint64 seriesId) const { return _seasonsBySeries.contains(seriesId); }
    Q_INVOKABLE RecordListModel* seriesModel(const QString& categoryId);
    // Seasons in ascending order; empty until loaded.
    Q_INVOKABLE RecordListModel* seasonsModel(qint64 seriesId);
    // The episodes of the season at `seasonIndex` (a position in seasonsModel); empty outside it.
    Q_INVOKABLE RecordListModel* episodesModel(qint64 seriesId, int seasonIndex);

signals:
    void changed();

private:
    QString errorForQml() const;
    bool hasError() const { return _state.error.has_value(); }
    RecordListModel* categoriesModel() const { return _categoriesModel; }

    SharedList<StreamCategory> _categories = emptySharedList<StreamCategory>();
    SeriesCache _seriesByCategory;
    SeasonCache _seasonsBySeries;
    bool _isLoadingCategories = false;
    bool _isLoadingSeries = false;
    bool _isLoadingSeasons = false;
    CatalogueState _state;
    CategoryListModel* _categoriesModel;
};
