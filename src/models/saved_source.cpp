/*
 * Holds either a panel account or a playlist behind one type and turns it into a stored entry and
 * back. The kind picks the branch in each method, and the record of the other kind stays at its
 * defaults. Changes never touch the object: each "with" method copies the active record, alters
 * one field and wraps the copy. toJson and readPlaylist must agree on keys, since what one writes
 * the other reads at the next load.
 */
#include "models/saved_source.h"

#include "core/errors.h"
#include "core/iso_time.h"
#include "core/stored_json.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace {
// These three texts are part of the stored form: an entry holding a kind that matches neither text
// is refused by fromJson. The two kind texts also begin each identity.
constexpr const char* kindKey = "kind";
constexpr const char* panelKind = "panel";
constexpr const char* playlistKind = "playlist";
constexpr const char* what = "Saved server";

bool isWebAddress(const std::string& address) {
    const QString scheme = QUrl(QString::fromStdString(address)).scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// Missing keys leave the record's defaults, so an entry with only a "kind" gives an empty name and
// address, no guides and offset 0. A value of the wrong type throws instead.
PlaylistRecord readPlaylist(const nlohmann::ordered_json& json) {
    PlaylistRecord record;
    record.name = stored_json::text(json, "name", what).value_or("");
    record.address = stored_json::text(json, "password", what).value_or("");
    if (const auto* guides = stored_json::find(json, "guides")) {
        if (!guides->is_array())
            throw OrvException(std::string(what) + ": \"guides\" is not a list");
        for (const auto& guide : *guides) {
            if (!guide.is_string())
                throw OrvException(std::string(what) + ": \"guides\" holds a value that is not a text");
            record.guides.push_back(guide.get<std::string>());
        }
    }
    if (const auto* offset = stored_json::find(json, "guideOffsetHours")) {
        // Whole numbers and fractions both pass and are held as double, so 2 and 2.0 read alike.
        if (!offset->is_number() || !std::isfinite(offset->get<double>()))
            throw OrvException(std::string(what) + ": \"guideOffsetHours\" is not a number");
        record.guideOffsetHours = offset->get<double>();
    }
    if (const auto text = stored_json::text(json, "lastUsed", what))
        record.lastUsed = parseIsoTime(*text); // a text that is not a date-time gives absent
    record.pinnedCertificate = stored_json::text(json, "certificateSha256", what);
    return record;
}
} // namespace

SavedSource SavedSource::panel(std::string name, std::string url, std::string username,
                               std::string password) {
    return SavedSource(
        XtreamServer(std::move(name), std::move(url), std::move(username), std::move(password)));
}

// A web address gives its host; one without a host falls through to the file rule. There
// "lists/tv.m3u" gives "tv.m3u", and a path ending in "/" has no file name, so the result is
// "Playlist".
std::string SavedSource::playlistDefaultName(const std::string& address) {
    const QString text = QString::fromStdString(address).trimmed();
    if (isWebAddress(address)) {
        const QString host = QUrl(text).host();
        if (!host.isEmpty())
            return host.toStdString();
    }
    // A file: its name without the folders (a file:// address counts as its path).
    const QUrl url(text);
    const QString path = url.isLocalFile() ? url.toLocalFile() : text;
    const QString fileName = QFileInfo(path).fileName();
    return (fileName.isEmpty() ? QStringLiteral("Playlist") : fileName).toStdString();
}

SavedSource SavedSource::playlist(std::string name, std::string address, std::vector<std::string> guides,
                                  double guideOffsetHours) {
    PlaylistRecord record;
    // The name has to be settled before the next line moves the address away, because the default
    // is worked out from it.
    record.name = name.empty() ? playlistDefaultName(address) : std::move(name);
    record.address = std::move(address);
    record.guides = std::move(guides);
    record.guideOffsetHours = guideOffsetHours;
    return SavedSource(std::move(record));
}

// For a playlist the secret is the address, so a new one also changes identity(). A panel's
// identity leaves the password out and stays the same.
SavedSource SavedSource::withSecret(std::string secret) const {
    if (_kind == Kind::Playlist) {
        PlaylistRecord record = _playlist;
        record.address = std::move(secret);
        return SavedSource(std::move(record));
    }
    return SavedSource(_panel.withPassword(std::move(secret)));
}

SavedSource SavedSource::withLastUsed(QDateTime time) const {
    if (_kind == Kind::Playlist) {
        PlaylistRecord record = _playlist;
        record.lastUsed = std::move(time);
        return SavedSource(std::move(record));
    }
    // The absent first argument makes copyWith keep the stream base the record already has.
    return SavedSource(_panel.copyWith(std::nullopt, std::move(time)));
}

SavedSource SavedSource::trusting(std::string fingerprint) const {
    if (_kind == Kind::Playlist) {
        PlaylistRecord record = _playlist;
        record.pinnedCertificate = std::move(fingerprint);
        return SavedSource(std::move(record));
    }
    return SavedSource(_panel.withPinnedCertificate(std::move(fingerprint)));
}

SavedSource SavedSource::forConnect() const {
    if (_kind == Kind::Playlist) {
        PlaylistRecord record = _playlist;
        record.lastUsed.reset();
        return SavedSource(std::move(record));
    }
    // Built anew from four fields because copyWith can replace the stream base and time of use but
    // never clear them. The pin is not a constructor argument and has to be put back separately.
    XtreamServer record(_panel.name(), _panel.url(), _panel.username(), _panel.password());
    if (const auto& pin = _panel.pinnedCertificate())
        record = record.withPinnedCertificate(*pin);
    return SavedSource(std::move(record));
}

// The leading kind keeps a playlist from matching a panel, and the line breaks keep neighbouring
// parts apart. Addresses are compared as written, so a trailing "/" makes a different source.
std::string SavedSource::identity() const {
    if (_kind == Kind::Playlist)
        return std::string(playlistKind) + '\n' + _playlist.address;
    return std::string(panelKind) + '\n' + _panel.url() + '\n' + _panel.username();
}

nlohmann::ordered_json SavedSource::toJson() const {
    if (_kind == Kind::Playlist) {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["name"] = _playlist.name;
        json["password"] = _playlist.address;
        json["guides"] = _playlist.guides;
        json["guideOffsetHours"] = _playlist.guideOffsetHours;
        // An absent time is written as null, while an absent certificate leaves its key out
        // altogether.
        json["lastUsed"] = _playlist.lastUsed ? nlohmann::ordered_json(isoText(*_playlist.lastUsed))
                                              : nlohmann::ordered_json();
        if (_playlist.pinnedCertificate)
            json["certificateSha256"] = *_playlist.pinnedCertificate;
        json[kindKey] = playlistKind;
        return json;
    }
    nlohmann::ordered_json json = _panel.toJson();
    json[kindKey] = panelKind;
    return json;
}

// A missing or null kind means a panel. A kind that is not a string is refused just like an
// unknown text.
SavedSource SavedSource::fromJson(const nlohmann::ordered_json& json) {
    if (json.is_object()) {
        const auto kind = json.find(kindKey);
        if (kind != json.end() && !kind->is_null()) {
            if (kind->is_string() && kind->get<std::string>() == playlistKind)
                return SavedSource(readPlaylist(json));
            if (!(kind->is_string() && kind->get<std::string>() == panelKind))
                throw OrvException("Saved source: unknown kind");
        }
    }
    return SavedSource(XtreamServer::fromJson(json));
}
