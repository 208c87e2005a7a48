#pragma once

// The shape the live, movie and series holders share: the category list of their kind, one error
// for every load of the holder, and caches of lists keyed by category (or series) id that are
// filled once and kept until the connection closes. The kinds differ only in which panel query
// fills which cache, so each load is handed the query as a member-function pointer and plain values.

#include "core/errors.h"
#include "models/category.h"
#include "providers/list_models.h"
#include "providers/shared_list.h"
#include "services/source.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// One cache of a holder: lists by key, and the kind's single loading flag, which whichever load of
// the kind ends first lowers.
template <typename Key, typename T> struct KeyedCache {
    std::unordered_map<Key, SharedList<T>> entries;
    bool isLoading = false;

    // The held list, or null when nothing is held for the key.
    SharedList<T> find(const Key& key) const {
        const auto found = entries.find(key);
        return found == entries.end() ? SharedList<T>() : found->second;
    }
};

class CatalogueProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingCategories READ isLoadingCategories NOTIFY changed)
    Q_PROPERTY(QString error READ errorForQml NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The category list as a model that follows every change.
    Q_PROPERTY(RecordListModel* categories READ categoriesModel CONSTANT)

public:
    using CategoryQuery = QCoro::Task<std::vector<StreamCategory>> (Source::*)();

    const SharedList<StreamCategory>& categories() const { return _categories; }
    bool isLoadingCategories() const { return _isLoadingCategories; }
    const std::optional<std::string>& error() const { return _error; }

    // Loads never fail: a failure's full text goes to `error`. Nothing is asked while categories
    // are held; an empty answer is asked for again at the next call.
    QCoro::Task<void> loadCategories(SourcePtr source);
    // Empties the list and every cache and clears the error. Loads in flight keep their flags
    // raised until they end, but their answers and failures are dropped.
    Q_INVOKABLE void clear();

    // For QML: `source` is ServerProvider.source; when it is undefined nothing happens.
    Q_INVOKABLE void loadCategories(const QVariant& source);

signals:
    void changed();

protected:
    CatalogueProvider(CategoryQuery categoryQuery, QObject* parent);

    virtual void clearCaches() = 0;

    // Fills `cache[key]` from `query(key)` unless an entry is held (an empty list counts as held).
    template <typename Key, typename T, typename Arg>
    QCoro::Task<void> loadEntry(KeyedCache<Key, T>& cache, SourcePtr source, Key key,
                                QCoro::Task<std::vector<T>> (Source::*query)(Arg));

private:
    // Raises a flag and clears the error (the caller notifies); gives the load's generation, which
    // a clear moves on so that a load started before it keeps neither answer nor failure.
    std::uint64_t _begin(bool& loading);
    bool _isCurrent(std::uint64_t generation) const { return generation == _generation; }
    // Called from a catch block.
    void _fail(std::uint64_t generation);

    QString errorForQml() const;
    bool hasError() const { return _error.has_value(); }
    RecordListModel* categoriesModel() const { return _categoriesModel; }

    CategoryQuery _categoryQuery;
    SharedList<StreamCategory> _categories = emptySharedList<StreamCategory>();
    bool _isLoadingCategories = false;
    std::optional<std::string> _error;
    std::uint64_t _generation = 0;
    CategoryListModel* _categoriesModel;
};

// Instantiated only where Source is complete (the holders' own sources).
template <typename Key, typename T, typename Arg>
QCoro::Task<void> CatalogueProvider::loadEntry(KeyedCache<Key, T>& cache, SourcePtr source, Key key,
                                               QCoro::Task<std::vector<T>> (Source::*query)(Arg)) {
    if (!source || cache.entries.contains(key))
        co_return;
    const std::uint64_t generation = _begin(cache.isLoading);
    emit changed();
    try {
        auto pending = ((*source).*query)(Arg(key));
        std::vector<T> answer = co_await std::move(pending);
        if (_isCurrent(generation))
            cache.entries[key] = makeSharedList(std::move(answer));
    } catch (...) {
        _fail(generation);
    }
    cache.isLoading = false;
    emit changed();
}
