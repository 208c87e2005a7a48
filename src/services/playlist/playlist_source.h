#pragma once

// A playlist as a source: the list is read at open (from a file or an http(s) address) and indexed
// once; the catalogue, stream and archive addresses all come from the read list.
//
// Items are keyed by ids that survive a refreshed list: an entry's id comes from its `tvg-id` when
// no other entry has the same one, else from its address without the query (with the query when
// entries differ only there). Favourites, history and resume keep working after the list changes.

#include "services/playlist/m3u_reader.h"
#include "services/source.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HttpClient;

namespace playlist_source {

// The catalogue of a read list: categories, items and their ids.
struct Catalogue;

// A stable 53-bit id for `key` (never 0).
long long stableId(std::string_view key);

// The season and episode an entry's name names (`S01E02`, `S01 E02`, `1x02`) and the name of the
// series before them; absent when the name has none.
struct EpisodeMark {
    std::string seriesName;
    long long season = 0;
    long long episode = 0;
};
std::optional<EpisodeMark> episodeMark(std::string_view name);

// The id of every entry of `list`, in list order.
std::vector<long long> entryIds(const Playlist& list);

// The name of the category of live entries without a group.
inline constexpr const char* uncategorisedName = "Uncategorised";

} // namespace playlist_source

class PlaylistSource : public Source {
public:
    explicit PlaylistSource(SavedSource saved);
    ~PlaylistSource() override;

    QCoro::Task<void> open() override;
    std::optional<UserInfo> account() const override { return std::nullopt; }
    SavedSource saved() const override { return _saved; }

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

    // The entry's own address; empty for an id the list does not hold.
    std::string liveAddress(long long streamId, const std::string& extension) const override;
    std::string movieAddress(long long streamId, const std::string& extension) const override;
    std::string episodeAddress(long long episodeId, const std::string& extension) const override;
    // The archive address by the entry's catch-up; empty when it has none or the time is outside it.
    std::string catchupAddress(long long streamId, const QDateTime& start,
                               long long durationMinutes) const override;
    // The list's own guides, then the user's.
    std::vector<std::string> guideAddresses() const override;
    std::optional<CertificatePin> pin() const override;

    void dispose() override;

    // The entry with this id, if the read list holds it.
    std::optional<PlaylistEntry> entry(long long id) const;

private:
    std::string _address(long long id) const;

    SavedSource _saved;
    std::unique_ptr<HttpClient> _client;
    std::shared_ptr<const playlist_source::Catalogue> _catalogue;
};
