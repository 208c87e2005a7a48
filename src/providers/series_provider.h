#pragma once

#include "models/series.h"
#include "providers/catalogue_provider.h"

// Series categories, the series of every category opened and the seasons of every series opened,
// kept until the connection closes.
class SeriesProvider : public CatalogueProvider {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingSeries READ isLoadingSeries NOTIFY changed)
    Q_PROPERTY(bool isLoadingSeasons READ isLoadingSeasons NOTIFY changed)

public:
    using SeriesCache = std::unordered_map<std::string, SharedList<Series>>;
    using SeasonCache = std::unordered_map<long long, SharedList<Season>>;

    explicit SeriesProvider(QObject* parent = nullptr);

    const SeriesCache& seriesByCategory() const { return _series.entries; }
    const SeasonCache& seasonsBySeries() const { return _seasons.entries; }
    bool isLoadingSeries() const { return _series.isLoading; }
    bool isLoadingSeasons() const { return _seasons.isLoading; }

    QCoro::Task<void> loadSeries(SourcePtr source, std::string categoryId);
    QCoro::Task<void> loadSeasons(SourcePtr source, long long seriesId);
    SharedList<Series> seriesFor(const std::string& categoryId) const;
    // Null when the seasons were never loaded, so "never loaded" and "no seasons" stay apart.
    SharedList<Season> seasonsFor(long long seriesId) const { return _seasons.find(seriesId); }

    Q_INVOKABLE void loadSeries(const QVariant& source, const QString& categoryId);
    Q_INVOKABLE void loadSeasons(const QVariant& source, qint64 seriesId);
    Q_INVOKABLE bool hasSeasons(qint64 seriesId) const { return _seasons.entries.contains(seriesId); }
    Q_INVOKABLE RecordListModel* seriesModel(const QString& categoryId);
    // Seasons in ascending order; empty until loaded.
    Q_INVOKABLE RecordListModel* seasonsModel(qint64 seriesId);
    // The episodes of the season at `seasonIndex` (a position in seasonsModel); empty outside it.
    Q_INVOKABLE RecordListModel* episodesModel(qint64 seriesId, int seasonIndex);

private:
    void clearCaches() override {
        _series.entries = {};
        _seasons.entries = {};
    }

    KeyedCache<std::string, Series> _series;
    KeyedCache<long long, Season> _seasons;
};
