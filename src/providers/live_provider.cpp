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
    const std::uint64_t generation = _state.begin(_isLoadingCategories);
    emit changed();
    try {
        std::vector<StreamCategory> answer = co_await api->getLiveCategories();
        if (_state.isCurrent(generation))
            _categories = makeSharedList(std::move(answer));
    } catch (...) {
        _state.fail(generation);
    }
    _isLoadingCategories = false;
    emit changed();
}

QCoro::Task<void> LiveProvider::loadChannels(ApiPtr api, std::string categoryId)
{
    // A held entry counts as loaded even when the category had no channels.
    if (!api || _channelsByCategory.contains(categoryId))
        co_return;
    const std::uint64_t generation = _state.begin(_isLoadingChannels);
    emit changed();
    try {
        std::vector<LiveChannel> answer = co_await api->getLiveStreams(categoryId);
        if (_state.isCurrent(generation))
            _channelsByCategory[categoryId] = makeSharedList(std::move(answer));
    } catch (...) {
        _state.fail(generation);
    }
    // One flag per kind: whichever load of the kind ends first lowers it.
    _isLoadingChannels = false;
    emit changed();
}

SharedList<LiveChannel> LiveProvider::channelsFor(const std::string& categoryId) const
{
    const auto found = _channelsByCategory.find(categoryId);
    return found == _channelsByCategory.end() ? emptySharedList<LiveChannel>() : found->second;
}

void LiveProvider::clear()
{
    // Loads in flight keep their flags raised until they end, but their answers are dropped.
    _state.clear();
    _categories = emptySharedList<StreamCategory>();
    _channelsByCategory = {};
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
