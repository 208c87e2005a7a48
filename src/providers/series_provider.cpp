/*
 * Keeps two caches filled through loadEntry, series by category id and seasons by series id, and
 * gives QML models that read them again at each changed signal. Episodes have no load of their
 * own; they are taken from the held seasons.
 */
#include "providers/series_provider.h"

#include "services/source.h"

SeriesProvider::SeriesProvider(QObject* parent) : CatalogueProvider(&Source::seriesCategories, parent) {}

QCoro::Task<void> SeriesProvider::loadSeries(SourcePtr source, std::string categoryId) {
    return loadEntry(_series, std::move(source), std::move(categoryId), &Source::series);
}

QCoro::Task<void> SeriesProvider::loadSeasons(SourcePtr source, long long seriesId) {
    return loadEntry(_seasons, std::move(source), seriesId, &Source::seasons);
}

SharedList<Series> SeriesProvider::seriesFor(const std::string& categoryId) const {
    SharedList<Series> held = _series.find(categoryId);
    return held ? held : emptySharedList<Series>();
}

void SeriesProvider::loadSeries(const QVariant& source, const QString& categoryId) {
    [[maybe_unused]] auto running = loadSeries(sourceFromVariant(source), categoryId.toStdString());
}

void SeriesProvider::loadSeasons(const QVariant& source, qint64 seriesId) {
    [[maybe_unused]] auto running = loadSeasons(sourceFromVariant(source), seriesId);
}

RecordListModel* SeriesProvider::seriesModel(const QString& categoryId) {
    auto* model = new SeriesListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return seriesFor(id); });
    return model;
}

RecordListModel* SeriesProvider::seasonsModel(qint64 seriesId) {
    auto* model = new SeasonListModel;
    // seasonsFor gives null until the seasons are loaded; setList turns that into an empty list,
    // so the model can be made before the load ends.
    model->follow(this, [this, seriesId] { return seasonsFor(seriesId); });
    return model;
}

RecordListModel* SeriesProvider::episodesModel(qint64 seriesId, int seasonIndex) {
    auto* model = new EpisodeListModel;
    // Captures the position, not the list, so after a reload index 0 means whichever season is
    // first in the new list.
    model->follow(this,
                  [this, seriesId, seasonIndex] { return episodesOf(seasonsFor(seriesId), seasonIndex); });
    return model;
}
