#include "providers/series_provider.h"

#include "services/xtream_api.h"

SeriesProvider::SeriesProvider(QObject* parent)
    : CatalogueProvider(&XtreamApi::getSeriesCategories, parent) {}

QCoro::Task<void> SeriesProvider::loadSeries(ApiPtr api, std::string categoryId) {
    return loadEntry(_series, std::move(api), std::move(categoryId), &XtreamApi::getSeries);
}

QCoro::Task<void> SeriesProvider::loadSeasons(ApiPtr api, long long seriesId) {
    return loadEntry(_seasons, std::move(api), seriesId, &XtreamApi::getSeriesInfo);
}

SharedList<Series> SeriesProvider::seriesFor(const std::string& categoryId) const {
    SharedList<Series> held = _series.find(categoryId);
    return held ? held : emptySharedList<Series>();
}

void SeriesProvider::loadSeries(const QVariant& api, const QString& categoryId) {
    [[maybe_unused]] auto running = loadSeries(apiFromVariant(api), categoryId.toStdString());
}

void SeriesProvider::loadSeasons(const QVariant& api, qint64 seriesId) {
    [[maybe_unused]] auto running = loadSeasons(apiFromVariant(api), seriesId);
}

RecordListModel* SeriesProvider::seriesModel(const QString& categoryId) {
    auto* model = new SeriesListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return seriesFor(id); });
    return model;
}

RecordListModel* SeriesProvider::seasonsModel(qint64 seriesId) {
    auto* model = new SeasonListModel;
    model->follow(this, [this, seriesId] { return seasonsFor(seriesId); });
    return model;
}

RecordListModel* SeriesProvider::episodesModel(qint64 seriesId, int seasonIndex) {
    auto* model = new EpisodeListModel;
    model->follow(this,
                  [this, seriesId, seasonIndex] { return episodesOf(seasonsFor(seriesId), seasonIndex); });
    return model;
}
