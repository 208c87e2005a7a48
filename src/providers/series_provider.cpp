#include "providers/series_provider.h"

#include "services/xtream_api.h"

SeriesProvider::SeriesProvider(QObject* parent)
    : QObject(parent), _categoriesModel(new CategoryListModel(this))
{
    _categoriesModel->follow(this, [this] { return _categories; });
}

QCoro::Task<void> SeriesProvider::loadCategories(ApiPtr api)
{
    if (!api || !_categories->empty())
        co_return;
    co_await runCatalogueLoad(
        _state, _isLoadingCategories, [api] { return api->getSeriesCategories(); },
        [this](SharedList<StreamCategory> list) { _categories = std::move(list); }, [this] { emit changed(); });
}

QCoro::Task<void> SeriesProvider::loadSeries(ApiPtr api, std::string categoryId)
{
    if (!api || _seriesByCategory.contains(categoryId))
        co_return;
    co_await runCatalogueLoad(
        _state, _isLoadingSeries, [api, categoryId] { return api->getSeries(categoryId); },
        [this, categoryId](SharedList<Series> list) { _seriesByCategory[categoryId] = std::move(list); },
        [this] { emit changed(); });
}

QCoro::Task<void> SeriesProvider::loadSeasons(ApiPtr api, long long seriesId)
{
    if (!api || _seasonsBySeries.contains(seriesId))
        co_return;
    co_await runCatalogueLoad(
        _state, _isLoadingSeasons, [api, seriesId] { return api->getSeriesInfo(seriesId); },
        [this, seriesId](SharedList<Season> list) { _seasonsBySeries[seriesId] = std::move(list); },
        [this] { emit changed(); });
}

SharedList<Series> SeriesProvider::seriesFor(const std::string& categoryId) const
{
    const auto found = _seriesByCategory.find(categoryId);
    return found == _seriesByCategory.end() ? emptySharedList<Series>() : found->second;
}

SharedList<Season> SeriesProvider::seasonsFor(long long seriesId) const
{
    const auto found = _seasonsBySeries.find(seriesId);
    return found == _seasonsBySeries.end() ? SharedList<Season>() : found->second;
}

void SeriesProvider::clear()
{
    ++_state.generation;
    _categories = emptySharedList<StreamCategory>();
    _seriesByCategory = {};
    _seasonsBySeries = {};
    _state.error.reset();
    emit changed();
}

void SeriesProvider::loadCategories(const QVariant& api)
{
    [[maybe_unused]] auto running = loadCategories(apiFromVariant(api));
}

void SeriesProvider::loadSeries(const QVariant& api, const QString& categoryId)
{
    [[maybe_unused]] auto running = loadSeries(apiFromVariant(api), categoryId.toStdString());
}

void SeriesProvider::loadSeasons(const QVariant& api, qint64 seriesId)
{
    [[maybe_unused]] auto running = loadSeasons(apiFromVariant(api), seriesId);
}

RecordListModel* SeriesProvider::seriesModel(const QString& categoryId)
{
    auto* model = new SeriesListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return seriesFor(id); });
    return model;
}

RecordListModel* SeriesProvider::seasonsModel(qint64 seriesId)
{
    auto* model = new SeasonListModel;
    model->follow(this, [this, seriesId] { return seasonsFor(seriesId); });
    return model;
}

RecordListModel* SeriesProvider::episodesModel(qint64 seriesId, int seasonIndex)
{
    auto* model = new EpisodeListModel;
    model->follow(this, [this, seriesId, seasonIndex] { return episodesOf(seasonsFor(seriesId), seasonIndex); });
    return model;
}

QString SeriesProvider::errorForQml() const
{
    return _state.error ? QString::fromStdString(*_state.error) : QString();
}
