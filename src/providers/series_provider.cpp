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
    const std::uint64_t generation = _state.begin(_isLoadingCategories);
    emit changed();
    try {
        std::vector<StreamCategory> answer = co_await api->getSeriesCategories();
        if (_state.isCurrent(generation))
            _categories = makeSharedList(std::move(answer));
    } catch (...) {
        _state.fail(generation);
    }
    _isLoadingCategories = false;
    emit changed();
}

QCoro::Task<void> SeriesProvider::loadSeries(ApiPtr api, std::string categoryId)
{
    if (!api || _seriesByCategory.contains(categoryId))
        co_return;
    const std::uint64_t generation = _state.begin(_isLoadingSeries);
    emit changed();
    try {
        std::vector<Series> answer = co_await api->getSeries(categoryId);
        if (_state.isCurrent(generation))
            _seriesByCategory[categoryId] = makeSharedList(std::move(answer));
    } catch (...) {
        _state.fail(generation);
    }
    // One flag per kind: whichever load of the kind ends first lowers it.
    _isLoadingSeries = false;
    emit changed();
}

QCoro::Task<void> SeriesProvider::loadSeasons(ApiPtr api, long long seriesId)
{
    if (!api || _seasonsBySeries.contains(seriesId))
        co_return;
    const std::uint64_t generation = _state.begin(_isLoadingSeasons);
    emit changed();
    try {
        std::vector<Season> answer = co_await api->getSeriesInfo(seriesId);
        if (_state.isCurrent(generation))
            _seasonsBySeries[seriesId] = makeSharedList(std::move(answer));
    } catch (...) {
        _state.fail(generation);
    }
    // One flag per kind: whichever load of the kind ends first lowers it.
    _isLoadingSeasons = false;
    emit changed();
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
    _state.clear();
    _categories = emptySharedList<StreamCategory>();
    _seriesByCategory = {};
    _seasonsBySeries = {};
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
