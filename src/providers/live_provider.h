#pragma once

#include "models/channel.h"
#include "providers/catalogue_provider.h"

// Live categories and the channels of every category opened, kept until the connection closes so
// that going back and forth between a category and its channels does not ask the panel again.
class LiveProvider : public CatalogueProvider {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingChannels READ isLoadingChannels NOTIFY changed)

public:
    using ChannelCache = std::unordered_map<std::string, SharedList<LiveChannel>>;

    explicit LiveProvider(QObject* parent = nullptr);

    const ChannelCache& channelsByCategory() const { return _channels.entries; }
    bool isLoadingChannels() const { return _channels.isLoading; }

    QCoro::Task<void> loadChannels(SourcePtr source, std::string categoryId);
    // The held channels of a category, or an empty list (nothing is stored for it).
    SharedList<LiveChannel> channelsFor(const std::string& categoryId) const;

    Q_INVOKABLE void loadChannels(const QVariant& source, const QString& categoryId);
    // A new model of one category's channels that follows the holder; owned by the caller (QML).
    Q_INVOKABLE RecordListModel* channelsModel(const QString& categoryId);

private:
    void clearCaches() override { _channels.entries = {}; }

    KeyedCache<std::string, LiveChannel> _channels;
};
