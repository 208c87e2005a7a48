#include "screens/page_actions.h"

#include "providers/shared_list.h"
#include "services/xtream_api.h"

#include <QPointer>

PageActions::PageActions(QObject* parent) : QObject(parent) {}

void PageActions::setShown(bool shown) {
    if (shown == _shown)
        return;
    _shown = shown;
    emit shownChanged();
}

bool PageActions::playChannel(const Api& api, long long streamId, const std::string& name,
                              const std::string& extension) {
    if (!api)
        return false;
    emit playerRequested(play_flows::liveChannel(*api, streamId, name, extension).toVariant());
    return true;
}

bool PageActions::playChannelIn(const Api& api, std::vector<RingChannel> channels, long long streamId,
                                const std::string& extension) {
    if (!api)
        return false;
    auto request = play_flows::liveChannelIn(*api, std::move(channels), streamId, extension);
    if (!request)
        return false;
    emit playerRequested(request->toVariant());
    return true;
}

bool PageActions::replay(const Api& api, long long streamId, const std::string& channelName,
                         const EpgProgram& program) {
    if (!api)
        return false;
    emit playerRequested(play_flows::catchup(*api, streamId, channelName, program).toVariant());
    return true;
}

QCoro::Task<bool> PageActions::openWhenShown(QCoro::Task<PlayerRequest> request) {
    QPointer<PageActions> self(this);
    PlayerRequest ready = co_await std::move(request);
    // The page may have been closed while the panel answered: `this` is then gone or hidden.
    if (!self || !self->_shown)
        co_return false;
    emit self->playerRequested(ready.toVariant());
    co_return true;
}

QCoro::Task<bool> PageActions::playVod(Api api, long long streamId, std::string name, std::string extension) {
    if (!api)
        co_return false;
    auto request = play_flows::vod(api, streamId, std::move(name), std::move(extension));
    auto opening = openWhenShown(std::move(request));
    const bool opened = co_await std::move(opening);
    co_return opened;
}

QCoro::Task<bool> PageActions::playEpisode(Api api, std::string seriesName, long long seriesId,
                                           Episode episode) {
    if (!api)
        co_return false;
    auto request = play_flows::episode(api, std::move(seriesName), seriesId, std::move(episode));
    auto opening = openWhenShown(std::move(request));
    const bool opened = co_await std::move(opening);
    co_return opened;
}

PageActions::Api PageActions::apiOf(const QVariant& api) {
    return apiFromVariant(api);
}

EpgProgram PageActions::programFrom(const QVariantMap& p) {
    return EpgProgram(p.value("title").toString().toStdString(),
                      p.value("description").toString().toStdString(), p.value("start").toDateTime(),
                      p.value("end").toDateTime());
}

Episode PageActions::episodeFrom(const QVariantMap& e) {
    const QVariant direct = e.value("directSource");
    std::optional<std::string> directSource;
    if (direct.isValid() && !direct.isNull())
        directSource = direct.toString().toStdString();
    return Episode(e.value("id").toLongLong(), e.value("episodeNum").toLongLong(),
                   e.value("season").toLongLong(), e.value("title").toString().toStdString(),
                   e.value("containerExtension").toString().toStdString(), std::move(directSource));
}

void PageActions::playChannel(const QVariant& api, qint64 streamId, const QString& name,
                              const QString& extension) {
    playChannel(apiOf(api), streamId, name.toStdString(), extension.toStdString());
}

void PageActions::playChannelIn(const QVariant& api, const QVariant& channels, qint64 streamId,
                                const QString& extension) {
    playChannelIn(apiOf(api), ringChannelsFrom(channels, {}), streamId, extension.toStdString());
}

void PageActions::replay(const QVariant& api, qint64 streamId, const QString& channelName,
                         const QVariantMap& program) {
    replay(apiOf(api), streamId, channelName.toStdString(), programFrom(program));
}

void PageActions::playVod(const QVariant& api, qint64 streamId, const QString& name,
                          const QString& extension) {
    [[maybe_unused]] auto running =
        playVod(apiOf(api), streamId, name.toStdString(), extension.toStdString());
}

void PageActions::playEpisode(const QVariant& api, const QString& seriesName, qint64 seriesId,
                              const QVariantMap& episode) {
    [[maybe_unused]] auto running =
        playEpisode(apiOf(api), seriesName.toStdString(), seriesId, episodeFrom(episode));
}
