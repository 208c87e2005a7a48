/*
 * Turns a page's play actions into playerRequested signals carrying the arguments built by
 * play_flows. Live channels and replays are built and signalled within the call; films and
 * episodes run as coroutines that await their request through openWhenShown, which checks the page
 * again before signalling. The QML overloads convert their variants and hand over to the typed
 * overloads, dropping the result.
 */
#include "screens/page_actions.h"

#include "providers/shared_list.h"
#include "services/source.h"

#include <QPointer>

PageActions::PageActions(QObject* parent) : QObject(parent) {}

void PageActions::setShown(bool shown) {
    if (shown == _shown)
        return;
    _shown = shown;
    emit shownChanged();
}

bool PageActions::playChannel(const Api& source, long long streamId, const std::string& name,
                              const std::string& extension) {
    if (!source)
        return false;
    emit playerRequested(play_flows::liveChannel(*source, streamId, name, extension).toVariant());
    return true;
}

bool PageActions::playChannelIn(const Api& source, std::vector<RingChannel> channels, long long streamId,
                                const std::string& extension) {
    if (!source)
        return false;
    auto request = play_flows::liveChannelIn(*source, std::move(channels), streamId, extension);
    // Without a request there is nothing to open, and the caller learns it from the false.
    if (!request)
        return false;
    emit playerRequested(request->toVariant());
    return true;
}

bool PageActions::replay(const Api& source, long long streamId, const std::string& channelName,
                         const EpgProgram& program) {
    if (!source)
        return false;
    emit playerRequested(play_flows::catchup(*source, streamId, channelName, program).toVariant());
    return true;
}

QCoro::Task<bool> PageActions::openWhenShown(QCoro::Task<PlayerRequest> request) {
    // The coroutine does not keep the page alive. The QPointer turns null when the page is
    // destroyed, so it has to be taken before the wait and used in place of `this` afterwards.
    QPointer<PageActions> self(this);
    PlayerRequest ready = co_await std::move(request);
    // The page may have been closed while the panel answered: `this` is then gone or hidden.
    if (!self || !self->_shown)
        co_return false;
    emit self->playerRequested(ready.toVariant());
    co_return true;
}

// Source and strings are taken by value because the coroutine frame must own them while it waits;
// a reference could dangle once the caller has returned.
QCoro::Task<bool> PageActions::playVod(Api source, long long streamId, std::string name,
                                       std::string extension) {
    if (!source)
        co_return false;
    auto request = play_flows::vod(source, streamId, std::move(name), std::move(extension));
    auto opening = openWhenShown(std::move(request));
    // The page may be destroyed during this wait, so only the local result is touched from here
    // on.
    const bool opened = co_await std::move(opening);
    co_return opened;
}

QCoro::Task<bool> PageActions::playEpisode(Api source, std::string seriesName, long long seriesId,
                                           Episode episode) {
    if (!source)
        co_return false;
    auto request = play_flows::episode(source, std::move(seriesName), seriesId, std::move(episode));
    auto opening = openWhenShown(std::move(request));
    const bool opened = co_await std::move(opening);
    co_return opened;
}

PageActions::Api PageActions::sourceOf(const QVariant& source) {
    return sourceFromVariant(source);
}

EpgProgram PageActions::programFrom(const QVariantMap& p) {
    // Missing keys become empty strings and invalid date-times; nothing is rejected here.
    return EpgProgram(p.value("title").toString().toStdString(),
                      p.value("description").toString().toStdString(), p.value("start").toDateTime(),
                      p.value("end").toDateTime());
}

Episode PageActions::episodeFrom(const QVariantMap& e) {
    // Keeps an absent or null direct source apart from an empty string: the first leaves the
    // optional unset, the second sets it to "".
    const QVariant direct = e.value("directSource");
    std::optional<std::string> directSource;
    if (direct.isValid() && !direct.isNull())
        directSource = direct.toString().toStdString();
    return Episode(e.value("id").toLongLong(), e.value("episodeNum").toLongLong(),
                   e.value("season").toLongLong(), e.value("title").toString().toStdString(),
                   e.value("containerExtension").toString().toStdString(), std::move(directSource));
}

void PageActions::playChannel(const QVariant& source, qint64 streamId, const QString& name,
                              const QString& extension) {
    playChannel(sourceOf(source), streamId, name.toStdString(), extension.toStdString());
}

void PageActions::playChannelIn(const QVariant& source, const QVariant& channels, qint64 streamId,
                                const QString& extension) {
    playChannelIn(sourceOf(source), ringChannelsFrom(channels, {}), streamId, extension.toStdString());
}

void PageActions::replay(const QVariant& source, qint64 streamId, const QString& channelName,
                         const QVariantMap& program) {
    replay(sourceOf(source), streamId, channelName.toStdString(), programFrom(program));
}

void PageActions::playVod(const QVariant& source, qint64 streamId, const QString& name,
                          const QString& extension) {
    // Nobody awaits this task. A QCoro task starts at once and carries on after its handle is
    // destroyed, so the page learns of success only through playerRequested.
    [[maybe_unused]] auto running =
        playVod(sourceOf(source), streamId, name.toStdString(), extension.toStdString());
}

void PageActions::playEpisode(const QVariant& source, const QString& seriesName, qint64 seriesId,
                              const QVariantMap& episode) {
    // The handle is dropped here too; the QML arguments were converted into values first, so the
    // running coroutine does not refer to the caller's map.
    [[maybe_unused]] auto running =
        playEpisode(sourceOf(source), seriesName.toStdString(), seriesId, episodeFrom(episode));
}
