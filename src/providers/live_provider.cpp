/*
 * Loads live channels per category through the inherited loadEntry into a keyed cache, and hands
 * QML models that read that cache again whenever the holder emits changed.
 */
#include "providers/live_provider.h"

#include "services/source.h"

LiveProvider::LiveProvider(QObject* parent) : CatalogueProvider(&Source::liveCategories, parent) {}

QCoro::Task<void> LiveProvider::loadChannels(SourcePtr source, std::string categoryId) {
    return loadEntry(_channels, std::move(source), std::move(categoryId), &Source::liveChannels);
}

SharedList<LiveChannel> LiveProvider::channelsFor(const std::string& categoryId) const {
    SharedList<LiveChannel> held = _channels.find(categoryId);
    return held ? held : emptySharedList<LiveChannel>();
}

void LiveProvider::loadChannels(const QVariant& source, const QString& categoryId) {
    [[maybe_unused]] auto running = loadChannels(sourceFromVariant(source), categoryId.toStdString());
}

RecordListModel* LiveProvider::channelsModel(const QString& categoryId) {
    // Made without a parent, so the QML engine takes ownership when the invokable returns it;
    // destroying the model also ends its follow connection.
    auto* model = new ChannelListModel;
    model->follow(this, [this, id = categoryId.toStdString()] { return channelsFor(id); });
    return model;
}
