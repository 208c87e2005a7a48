#pragma once

// A source is where a catalogue comes from: a panel account today. The holders and screens ask
// this interface for everything they list, play and guide; the rules of one kind of source live in
// its implementation (the panel's in PanelSource). Items are keyed by the ids the source gives.

#include "models/category.h"
#include "models/channel.h"
#include "models/epg.h"
#include "models/saved_source.h"
#include "models/series.h"
#include "models/subtitle.h"
#include "models/user_info.h"
#include "models/vod_item.h"
#include "services/tls_trust.h"

#include <QDateTime>
#include <QMetaType>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Source {
public:
    virtual ~Source() = default;

    // Makes the source ready for use: a panel logs in. Throws the failure, whose text is shown as
    // it is (wrong credentials, an account that is not active, a certificate not trusted, ...).
    virtual QCoro::Task<void> open() = 0;
    // The account's limits and state as the last open reported them (status, expiry, connections);
    // absent before an open, and for sources without an account.
    virtual std::optional<UserInfo> account() const = 0;
    // What the source is saved as, as it stands now (after an open, with what that learnt).
    virtual SavedSource saved() const = 0;

    // The catalogue. Lists of one category, or all of the kind when none is given.
    virtual QCoro::Task<std::vector<StreamCategory>> liveCategories() = 0;
    virtual QCoro::Task<std::vector<LiveChannel>> liveChannels(std::optional<std::string> categoryId) = 0;
    virtual QCoro::Task<std::vector<StreamCategory>> movieCategories() = 0;
    virtual QCoro::Task<std::vector<VodItem>> movies(std::optional<std::string> categoryId) = 0;
    virtual QCoro::Task<std::vector<StreamCategory>> seriesCategories() = 0;
    virtual QCoro::Task<std::vector<Series>> series(std::optional<std::string> categoryId) = 0;
    virtual QCoro::Task<std::vector<Season>> seasons(long long seriesId) = 0;
    // A channel's programmes from now on, at most `limit`, for sources that answer per channel (a
    // source without such a guide gives none). A missing guide is an empty list.
    virtual QCoro::Task<std::vector<EpgProgram>> channelGuide(long long streamId, int limit) = 0;
    // Subtitle tracks; never fail (none on any failure).
    virtual QCoro::Task<std::vector<SubtitleTrack>> movieSubtitles(long long streamId) = 0;
    virtual QCoro::Task<std::vector<SubtitleTrack>> seriesSubtitles(long long seriesId) = 0;

    // Addresses to play. They carry credentials where the source needs them: never log or show them.
    virtual std::string liveAddress(long long streamId, const std::string& extension) const = 0;
    virtual std::string movieAddress(long long streamId, const std::string& extension) const = 0;
    virtual std::string episodeAddress(long long episodeId, const std::string& extension) const = 0;
    // A past programme of a channel from `start` (its calendar fields as held), `durationMinutes` long.
    virtual std::string catchupAddress(long long streamId, const QDateTime& start,
                                       long long durationMinutes) const = 0;
    // The full guides (XMLTV) of the source, in the order they fill channels.
    virtual std::vector<std::string> guideAddresses() const = 0;
    // The certificate the user trusted for the source's host and port, if any: every request toward
    // the source (its guides included) is trusted as its own.
    virtual std::optional<CertificatePin> pin() const = 0;

    // Closes the source's connections; requests in flight end with a closed-connection failure.
    virtual void dispose() = 0;
};

// How QML passes a source around: an opaque value taken from ServerProvider.source and handed back
// to the holders' loads. An empty value means "not connected".
using SourcePtr = std::shared_ptr<Source>;
Q_DECLARE_METATYPE(SourcePtr)

inline SourcePtr sourceFromVariant(const QVariant& value) {
    return value.canConvert<SourcePtr>() ? value.value<SourcePtr>() : SourcePtr{};
}
