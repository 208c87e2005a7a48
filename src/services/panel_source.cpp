/*
 * Adapts one panel client to the Source interface: queries and address building are handed to the
 * shared XtreamApi, and the saved record, guide address and pin are read from the record that
 * client holds at the time. open() is the step that changes state: it logs in, may swap the
 * client's record for one with another stream base, and then stores the user info that account()
 * returns. The free functions turn plain values into a display name, a stream base or the right
 * kind of source.
 */
#include "services/panel_source.h"

#include "services/playlist/playlist_source.h"
#include "services/xtream_api.h"

#include <QUrl>

// The host is taken without its port, so the same username on two ports of one host gets the same
// name.
std::string connectionName(const std::string& address, const std::string& username,
                           const std::optional<std::string>& portalName) {
    // An empty portal name counts as none; otherwise the name would begin with " - ".
    if (portalName && !portalName->empty())
        return *portalName + " - " + username;
    // An address without a scheme has no host part, and the name then ends with "@".
    const QString host = QUrl(QString::fromStdString(address)).host();
    return username + "@" + host.toStdString();
}

std::optional<std::string> reportedStreamBase(const ServerInfo& info) {
    if (info.url().empty() || info.port().empty())
        return std::nullopt;
    const std::string protocol = info.serverProtocol().empty() ? "http" : info.serverProtocol();
    return protocol + "://" + info.url() + ":" + info.port();
}

SourcePtr makeSource(const SavedSource& saved) {
    // Every kind other than Playlist is opened as a panel, so a new kind needs its own branch
    // before the last return.
    if (saved.kind() == SavedSource::Kind::Playlist)
        return std::make_shared<PlaylistSource>(saved);
    return std::make_shared<PanelSource>(std::make_shared<XtreamApi>(saved.panelRecord()));
}

PanelSource::PanelSource(std::shared_ptr<XtreamApi> client) : _client(std::move(client)) {}

PanelSource::~PanelSource() = default;

QCoro::Task<void> PanelSource::open() {
    // A login that throws leaves the method here, with the client's record and _account as they
    // were.
    const LoginResult result = co_await _client->login();
    // Streams come from the panel the user chose unless the panel names an address that is no
    // weaker than its own.
    const XtreamServer& record = _client->server();
    // copyWith finishes the new record before setServer runs; `record` may refer to the one being
    // replaced, so don't read it afterwards.
    if (auto base = reportedStreamBase(result.serverInfo); base && record.mayStreamFrom(*base))
        _client->setServer(record.copyWith(std::move(base)));
    _account = result.userInfo;
}

SavedSource PanelSource::saved() const {
    // After open() this can carry the adopted stream base, not just what the client was created
    // with.
    return SavedSource(_client->server());
}

QCoro::Task<std::vector<StreamCategory>> PanelSource::liveCategories() {
    // The client's task is returned without co_await, so this wrapper keeps nothing alive while it
    // runs.
    return _client->getLiveCategories();
}

QCoro::Task<std::vector<LiveChannel>> PanelSource::liveChannels(std::optional<std::string> categoryId) {
    return _client->getLiveStreams(std::move(categoryId));
}

QCoro::Task<std::vector<StreamCategory>> PanelSource::movieCategories() {
    return _client->getVodCategories();
}

QCoro::Task<std::vector<VodItem>> PanelSource::movies(std::optional<std::string> categoryId) {
    return _client->getVodStreams(std::move(categoryId));
}

QCoro::Task<std::vector<StreamCategory>> PanelSource::seriesCategories() {
    return _client->getSeriesCategories();
}

QCoro::Task<std::vector<Series>> PanelSource::series(std::optional<std::string> categoryId) {
    return _client->getSeries(std::move(categoryId));
}

QCoro::Task<std::vector<Season>> PanelSource::seasons(long long seriesId) {
    return _client->getSeriesInfo(seriesId);
}

QCoro::Task<std::vector<EpgProgram>> PanelSource::channelGuide(long long streamId, int limit) {
    return _client->getShortEpg(streamId, limit);
}

QCoro::Task<std::vector<SubtitleTrack>> PanelSource::movieSubtitles(long long streamId) {
    return _client->getVodSubtitles(streamId);
}

QCoro::Task<std::vector<SubtitleTrack>> PanelSource::seriesSubtitles(long long seriesId) {
    return _client->getSeriesSubtitles(seriesId);
}

std::string PanelSource::liveAddress(long long streamId, const std::string& extension) const {
    return _client->liveUrl(streamId, extension);
}

std::string PanelSource::movieAddress(long long streamId, const std::string& extension) const {
    return _client->vodUrl(streamId, extension);
}

std::string PanelSource::episodeAddress(long long episodeId, const std::string& extension) const {
    return _client->seriesUrl(episodeId, extension);
}

std::string PanelSource::catchupAddress(long long streamId, const QDateTime& start,
                                        long long durationMinutes) const {
    return _client->catchupUrl(streamId, start, durationMinutes);
}

std::vector<std::string> PanelSource::guideAddresses() const {
    return {_client->server().xmltvUrl()};
}

std::optional<CertificatePin> PanelSource::pin() const {
    return CertificatePin::of(_client->server().url(), _client->server().pinnedCertificate());
}

void PanelSource::dispose() {
    // The client is shared through client(), so this affects its other holders too; the destructor
    // does not call it.
    _client->dispose();
}
