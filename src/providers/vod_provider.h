#pragma once

#include "models/category.h"
#include "models/vod_item.h"
#include "providers/catalogue_load.h"
#include "providers/list_models.h"
#include "providers/shared_list.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <string>
#include <unordered_map>

// Movie categories and the movies of every category opened, kept until the connection closes.
class VodProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingCategories READ isLoadingCategories NOTIFY changed)
    Q_PROPERTY(bool isLoadingVod READ isLoadingVod NOTIFY changed)
    Q_PROPERTY(QString error READ errorForQml NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(RecordListModel* categories READ categoriesModel CONSTANT)

public:
    using VodCache = std::unordered_map<std::string, SharedList<VodItem>>;

    explicit VodProvider(QObject* parent = nullptr);

    const SharedList<StreamCategory>& categories() const { return _categories; }
    const VodCache& vodByCategory() const { return _vodByCategory; }
    bool isLoadingCategories() const { return _isLoadingCategories; }
    bool isLoadingVod() const { return _isLoadingVod; }
    const std::optional<std::string>& error() const { return _state.error; }

    QCoro::Task<void> loadCategories(ApiPtr api);
    QCoro::Task<void> loadVod(ApiPtr api, std::string categoryId);
    SharedList<VodItem> vodFor(const std::string& categoryId) const;
    Q_INVOKABLE void clear();

    Q_INVOKABLE void loadCategories(const QVariant& api);
    Q_INVOKABLE void loadVod(const QVariant& api, const QString& categoryId);
    Q_INVOKABLE RecordListModel* vodModel(const QString& categoryId);

signals:
    void changed();

private:
    QString errorForQml() const;
    bool hasError() const { return _state.error.has_value(); }
    RecordListModel* categoriesModel() const { return _categoriesModel; }

    SharedList<StreamCategory> _categories = emptySharedList<StreamCategory>();
    VodCache _vodByCategory;
    bool _isLoadingCategories = false;
    bool _isLoadingVod = false;
    CatalogueState _state;
    CategoryListModel* _categoriesModel;
};
