#include "providers/live_provider.h"

#include "services/xtream_api.h"

LiveProvider::LiveProvider(QObject* parent) : QObject(parent), _categoriesModel(new CategoryListModel(this))
{
    _categoriesModel->follow(this, [this] { return _categories; });
}

QCoro::Task<void> LiveProvider::loadCategories(ApiPtr api)
{
    // An empty answer is asked for again at the next call: the test is whether the list is empty.
    if (!api || !_categories->empty())
        co_return;
    co_await runCatalogueLoad(
        _state, _isLoadingCategories, [api] { return api->getLiveCategories(); },
        [this](SharedList<StreamCategory> list) { _categories = std::move(list); }, [this] { emit changed(); });
}

QCoro::Task<void> LiveProvider::loadChannels(ApiPtr api, std::string categoryId)
{
    // A held entry counts as loaded even when the category had no channels.
    if (!api || _channelsByCategory.contains(categoryId))
        co_return;
    co_await runCatalogueLoad(
        _state, _isLoadingChannels, [api, categoryId] { return api->getLiveStreams(categoryId); },
        [this, categoryId](SharedList<LiveChannel> list) { _channelsByCategory[categoryId] = std::move(list); },
        [this] { emit changed(); });
}

SharedList<LiveChannel> LiveProvider::channelsFor(const std::string& categoryId) const
{
    const auto found = _channelsByCategory.find(categoryId);
    return found == _channelsByCategory.end() ? emptySharedList<LiveChannel>() : found->second;
}

void LiveProvider::clear()
{
    // Loads in flight keep their flags raised until they end, but their answers are dropped.
    ++_state.generation;
    _categories = emptySharedList<StreamCategory>();
    _channelsByCategory = {};
    _state.error.reset();
    emit changed();
}

void LiveProvider::loadCategories(const QVariant& api)
{
    [[maybe_unused]] auto running = loadCategories(apiFromVariant(api));
}

void LiveProvider::loadChannels(const QVariant& api, const QString& categoryId)
{
    [[maybe_unused]] auto running = loadChannels(apiFromVariant(api), categoryId.toStdString());
}

RecordListModel* LiveProvider::channelsModel(const QString& categoryId)
{
    auto* model = new ChannelListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return channelsFor(id); });
    return model;
}

QString LiveProvider::errorForQml() const
{
    return _state.error ? QString::fromStdString(*_state.error) : QString();
}
