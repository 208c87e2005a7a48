/*
 * Loads and hands out the movies of each category, keyed by category id in _vod. The coroutine
 * loadVod() fills an entry from Source::movies, and vodFor() and the models read it back.
 */
#include "providers/vod_provider.h"

#include "services/source.h"

VodProvider::VodProvider(QObject* parent) : CatalogueProvider(&Source::movieCategories, parent) {}

QCoro::Task<void> VodProvider::loadVod(SourcePtr source, std::string categoryId) {
    return loadEntry(_vod, std::move(source), std::move(categoryId), &Source::movies);
}

SharedList<VodItem> VodProvider::vodFor(const std::string& categoryId) const {
    SharedList<VodItem> held = _vod.find(categoryId);
    // A category without a list gets the shared empty one, so repeated calls return the same
    // pointer.
    return held ? held : emptySharedList<VodItem>();
}

void VodProvider::loadVod(const QVariant& source, const QString& categoryId) {
    [[maybe_unused]] auto running = loadVod(sourceFromVariant(source), categoryId.toStdString());
}

RecordListModel* VodProvider::vodModel(const QString& categoryId) {
    auto* model = new VodListModel;
    // The id is captured by value, since the function outlives this call, and each run looks the
    // list up again.
    model->follow(this, [this, id = categoryId.toStdString()] { return vodFor(id); });
    return model;
}
