#include "providers/vod_provider.h"

#include "services/xtream_api.h"

VodProvider::VodProvider(QObject* parent) : CatalogueProvider(&XtreamApi::getVodCategories, parent) {}

QCoro::Task<void> VodProvider::loadVod(ApiPtr api, std::string categoryId) {
    return loadEntry(_vod, std::move(api), std::move(categoryId), &XtreamApi::getVodStreams);
}

SharedList<VodItem> VodProvider::vodFor(const std::string& categoryId) const {
    SharedList<VodItem> held = _vod.find(categoryId);
    return held ? held : emptySharedList<VodItem>();
}

void VodProvider::loadVod(const QVariant& api, const QString& categoryId) {
    [[maybe_unused]] auto running = loadVod(apiFromVariant(api), categoryId.toStdString());
}

RecordListModel* VodProvider::vodModel(const QString& categoryId) {
    auto* model = new VodListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return vodFor(id); });
    return model;
}
