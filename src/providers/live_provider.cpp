#include "providers/live_provider.h"

#include "services/xtream_api.h"

LiveProvider::LiveProvider(QObject* parent) : CatalogueProvider(&XtreamApi::getLiveCategories, parent) {}

QCoro::Task<void> LiveProvider::loadChannels(ApiPtr api, std::string categoryId) {
    return loadEntry(_channels, std::move(api), std::move(categoryId), &XtreamApi::getLiveStreams);
}

SharedList<LiveChannel> LiveProvider::channelsFor(const std::string& categoryId) const {
    SharedList<LiveChannel> held = _channels.find(categoryId);
    return held ? held : emptySharedList<LiveChannel>();
}

void LiveProvider::loadChannels(const QVariant& api, const QString& categoryId) {
    [[maybe_unused]] auto running = loadChannels(apiFromVariant(api), categoryId.toStdString());
}

RecordListModel* LiveProvider::channelsModel(const QString& categoryId) {
    auto* model = new ChannelListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return channelsFor(id); });
    return model;
}
