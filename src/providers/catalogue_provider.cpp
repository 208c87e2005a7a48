/*
 * Loads one kind's category list through the query the constructor is handed. A load takes its
 * generation from _begin before it waits, and its answer or failure is kept only if no clear has
 * moved the generation on. changed goes out at both ends of a load, after the flag has been set.
 */
#include "providers/catalogue_provider.h"

#include "services/source.h"

CatalogueProvider::CatalogueProvider(CategoryQuery categoryQuery, QObject* parent)
    : QObject(parent), _categoryQuery(categoryQuery), _categoriesModel(new CategoryListModel(this)) {
    // The model gets a getter, not the list, because loads and clears replace _categories as a
    // whole.
    _categoriesModel->follow(this, [this] { return _categories; });
}

QCoro::Task<void> CatalogueProvider::loadCategories(SourcePtr source) {
    if (!source || !_categories->empty())
        co_return;
    const std::uint64_t generation = _begin(_isLoadingCategories);
    emit changed();
    try {
        auto pending = ((*source).*_categoryQuery)();
        std::vector<StreamCategory> answer = co_await std::move(pending);
        if (_isCurrent(generation))
            _categories = makeSharedList(std::move(answer));
    } catch (...) {
        _fail(generation);
    }
    _isLoadingCategories = false;
    emit changed();
}

void CatalogueProvider::clear() {
    ++_generation;
    _error.reset();
    _categories = emptySharedList<StreamCategory>();
    clearCaches();
    emit changed();
}

void CatalogueProvider::loadCategories(const QVariant& source) {
    // A QCoro task starts at the call and runs on after its handle is dropped.
    [[maybe_unused]] auto running = loadCategories(sourceFromVariant(source));
}

std::uint64_t CatalogueProvider::_begin(bool& loading) {
    loading = true;
    _error.reset();
    return _generation;
}

void CatalogueProvider::_fail(std::uint64_t generation) {
    if (_isCurrent(generation))
        _error = errorText(std::current_exception());
}

QString CatalogueProvider::errorForQml() const {
    return _error ? QString::fromStdString(*_error) : QString();
}
