#pragma once

#include "models/category.h"
#include "models/channel.h"
#include "providers/catalogue_load.h"
#include "providers/list_models.h"
#include "providers/shared_list.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <string>
#include <unordered_map>

// Live categories and the channels of every category opened, kept until the connection closes so
// that going back and forth between a category and its channels does not ask the panel again.
class LiveProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingCategories READ isLoadingCategories NOTIFY changed)
    Q_PROPERTY(bool isLoadingChannels READ isLoadingChannels NOTIFY changed)
    Q_PROPERTY(QString error READ errorForQml NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The category list as a model that follows every change.
    Q_PROPERTY(RecordListModel* categories READ categoriesModel CONSTANT)

public:
    using ChannelCache = std::unordered_map<std::string, SharedList<LiveChannel>>;

    explicit LiveProvider(QObject* parent = nullptr);

    const SharedList<StreamCategory>& categories() const { return _categories; }
    const ChannelCache& channelsByCategory() const { return _channelsByCategory; }
    bool isLoadingCategories() const { return _isLoadingCategories; }
    bool isLoadingChannels() const { return _isLoadingChannels; }
    const std::optional<std::string>& error() const { return _state.error; }

    // Loads never fail: a failure's text goes to `error`. Nothing is asked when the list is held.
    QCoro::Task<void> loadCategories(ApiPtr api);
    QCoro::Task<void> loadChannels(ApiPtr api, std::string categoryId);
    // The held channels of a category, or an empty list (nothing is stored for it).
    SharedList<LiveChannel> channelsFor(const std::string& categoryId) const;
    Q_INVOKABLE void clear();

    // For QML: `api` is ServerProvider.api; when it is undefined nothing happens.
    Q_INVOKABLE void loadCategories(const QVariant& api);
    Q_INVOKABLE void loadChannels(const QVariant& api, const QString& categoryId);
    // A new model of one category's channels that follows the holder; owned by the caller (QML).
    Q_INVOKABLE RecordListModel* channelsModel(const QString& categoryId);

signals:
    void changed();

private:
    QString errorForQml() const;
    bool hasError() const { return _state.error.has_value(); }
    RecordListModel* categoriesModel() const { return _categoriesModel; }

    SharedList<StreamCategory> _categories = emptySharedList<StreamCategory>();
    ChannelCache _channelsByCategory;
    bool _isLoadingCategories = false;
    bool _isLoadingChannels = false;
    CatalogueState _state;
    CategoryListModel* _categoriesModel;
};
