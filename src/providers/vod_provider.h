/*
 * Declares the movie side of the catalogue: category loading comes from the base class, and this
 * class adds one cached list per category id. Lists go out as shared pointers, so a holder can
 * keep one after the cache drops it.
 */
#pragma once

#include "models/vod_item.h"
#include "providers/catalogue_provider.h"

// Movie categories and the movies of every category opened, kept until the connection closes.
class VodProvider : public CatalogueProvider {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingVod READ isLoadingVod NOTIFY changed)

public:
    using VodCache = std::unordered_map<std::string, SharedList<VodItem>>;

    explicit VodProvider(QObject* parent = nullptr);

    const VodCache& vodByCategory() const { return _vod.entries; }
    bool isLoadingVod() const { return _vod.isLoading; }

    QCoro::Task<void> loadVod(SourcePtr source, std::string categoryId);
    SharedList<VodItem> vodFor(const std::string& categoryId) const;

    Q_INVOKABLE void loadVod(const QVariant& source, const QString& categoryId);
    Q_INVOKABLE RecordListModel* vodModel(const QString& categoryId);

private:
    // Drops the cache's references only: a list still held elsewhere stays alive.
    void clearCaches() override { _vod.entries = {}; }

    KeyedCache<std::string, VodItem> _vod;
};
