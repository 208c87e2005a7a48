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
    co_await runCatalogueLoad(
        _state, _isLoadingCategories, [api] { return api->getVodCategories(); },
        [this](SharedList<StreamCategory> list) { _categories = std::move(list); }, [this] { emit changed(); });
}

QCoro::Task<void> VodProvider::loadVod(ApiPtr api, std::string categoryId)
{
    if (!api || _vodByCategory.contains(categoryId))
        co_return;
    co_await runCatalogueLoad(
        _state, _isLoadingVod, [api, categoryId] { return api->getVodStreams(categoryId); },
        [this, categoryId](SharedList<VodItem> list) { _vodByCategory[categoryId] = std::move(list); },
        [this] { emit changed(); });
}

SharedList<VodItem> VodProvider::vodFor(const std::string& categoryId) const
{
    const auto found = _vodByCategory.find(categoryId);
    return found == _vodByCategory.end() ? emptySharedList<VodItem>() : found->second;
}

void VodProvider::clear()
{
    ++_state.generation;
    _categories = emptySharedList<StreamCategory>();
    _vodByCategory = {};
    _state.error.reset();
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
