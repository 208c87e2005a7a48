#pragma once

#include "models/server_info.h"
#include "services/source.h"

#include <memory>
#include <optional>
#include <string>

class XtreamApi;

// An Xtream panel account as a source: the panel client (`XtreamApi`) and the account's record
// (`XtreamServer`), which builds every address. Opening logs in and adopts the stream base the
// panel reports when it is no weaker than the panel's own address.
class PanelSource : public Source {
public:
    // `client` is the panel client of the record to open (tests give one with shorter limits).
    explicit PanelSource(std::shared_ptr<XtreamApi> client);
    ~PanelSource() override;

    // The panel client, for what only a panel has (the panel doctor, tests).
    const std::shared_ptr<XtreamApi>& client() const { return _client; }

    QCoro::Task<void> open() override;
    std::optional<UserInfo> account() const override { return _account; }
    SavedSource saved() const override;

    QCoro::Task<std::vector<StreamCategory>> liveCategories() override;
    QCoro::Task<std::vector<LiveChannel>> liveChannels(std::optional<std::string> categoryId) override;
    QCoro::Task<std::vector<StreamCategory>> movieCategories() override;
    QCoro::Task<std::vector<VodItem>> movies(std::optional<std::string> categoryId) override;
    QCoro::Task<std::vector<StreamCategory>> seriesCategories() override;
    QCoro::Task<std::vector<Series>> series(std::optional<std::string> categoryId) override;
    QCoro::Task<std::vector<Season>> seasons(long long seriesId) override;
    QCoro::Task<std::vector<EpgProgram>> channelGuide(long long streamId, int limit) override;
    QCoro::Task<std::vector<SubtitleTrack>> movieSubtitles(long long streamId) override;
    QCoro::Task<std::vector<SubtitleTrack>> seriesSubtitles(long long seriesId) override;

    std::string liveAddress(long long streamId, const std::string& extension) const override;
    std::string movieAddress(long long streamId, const std::string& extension) const override;
    std::string episodeAddress(long long episodeId, const std::string& extension) const override;
    std::string catchupAddress(long long streamId, const QDateTime& start,
                               long long durationMinutes) const override;
    std::vector<std::string> guideAddresses() const override;
    std::optional<CertificatePin> pin() const override;

    void dispose() override;

private:
    std::shared_ptr<XtreamApi> _client;
    std::optional<UserInfo> _account;
};

// How the application opens a saved source: a panel gets a client with the usual limits, a playlist
// a PlaylistSource.
SourcePtr makeSource(const SavedSource& saved);

// A new login's display name: "<portal> - <username>" for a named portal, else "<username>@<host>".
std::string connectionName(const std::string& address, const std::string& username,
                           const std::optional<std::string>& portalName);

// The stream base the panel reports, or absent when it leaves out its host or port.
std::optional<std::string> reportedStreamBase(const ServerInfo& info);
