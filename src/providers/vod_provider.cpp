#include "providers/vod_provider.h"

#include "services/xtream_api.h"

VodProvider::VodProvider(QObject* parent) : QObject(parent), _categoriesModel(new CategoryListModel(this))
{
    _categoriesModel->follow(this, [this] { return _categories; });
}

QCoro::Task<void> VodProvider::loadCategories(ApiPtr api)
{
    if (!api || !_categories->empty())
        co_return;
    const std::uint64_t generation = _state.begin(_isLoadingCategories);
    emit changed();
    try {
        std::vector<StreamCategory> answer = co_await api->getVodCategories();
        if (_state.isCurrent(generation))
            _categories = makeSharedList(std::move(answer));
    } catch (...) {
        _state.fail(generation);
    }
    _isLoadingCategories = false;
    emit changed();
}

QCoro::Task<void> VodProvider::loadVod(ApiPtr api, std::string categoryId)
{
    if (!api || _vodByCategory.contains(categoryId))
        co_return;
    const std::uint64_t generation = _state.begin(_isLoadingVod);
    emit changed();
    try {
        std::vector<VodItem> answer = co_await api->getVodStreams(categoryId);
        if (_state.isCurrent(generation))
            _vodByCategory[categoryId] = makeSharedList(std::move(answer));
    } catch (...) {
        _state.fail(generation);
    }
    // One flag per kind: whichever load of the kind ends first lowers it.
    _isLoadingVod = false;
    emit changed();
}

SharedList<VodItem> VodProvider::vodFor(const std::string& categoryId) const
{
    const auto found = _vodByCategory.find(categoryId);
    return found == _vodByCategory.end() ? emptySharedList<VodItem>() : found->second;
}

void VodProvider::clear()
{
    _state.clear();
    _categories = emptySharedList<StreamCategory>();
    _vodByCategory = {};
    emit changed();
}

void VodProvider::loadCategories(const QVariant& api)
{
    [[maybe_unused]] auto running = loadCategories(apiFromVariant(api));
}

void VodProvider::loadVod(const QVariant& api, const QString& categoryId)
{
    [[maybe_unused]] auto running = loadVod(apiFromVariant(api), categoryId.toStdString());
}

RecordListModel* VodProvider::vodModel(const QString& categoryId)
{
    auto* model = new VodListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return vodFor(id); });
    return model;
}

QString VodProvider::errorForQml() const
{
    return _state.error ? QString::fromStdString(*_state.error) : QString();
}
