#pragma once

#include "models/server.h"

#include <QDateTime>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A playlist as a saved source: where the list lives (an http(s) address or a file path, which
// often carries credentials and is kept like a password), the user's own guide addresses and the
// hours the guide's times move by.
struct PlaylistRecord {
    std::string name;
    std::string address;
    std::vector<std::string> guides;
    double guideOffsetHours = 0;
    std::optional<QDateTime> lastUsed;
    std::optional<std::string> pinnedCertificate;

    bool operator==(const PlaylistRecord&) const = default;
};

// One saved source as the store keeps it and the lists show it: a panel account (its record is the
// panel's, `XtreamServer`) or a playlist (`PlaylistRecord`). The kind is written with the entry;
// entries saved before sources had kinds carry none and are panels.
class SavedSource {
public:
    enum class Kind { Panel, Playlist };

    SavedSource() = default;
    explicit SavedSource(XtreamServer panel) : _panel(std::move(panel)) {}
    explicit SavedSource(PlaylistRecord playlist) : _kind(Kind::Playlist), _playlist(std::move(playlist)) {}
    // A new panel login: the record has no time of use, stream base or trusted certificate yet.
    static SavedSource panel(std::string name, std::string url, std::string username, std::string password);
    // A new playlist; an empty name becomes the address's host, or the file's name.
    static SavedSource playlist(std::string name, std::string address, std::vector<std::string> guides = {},
                                double guideOffsetHours = 0);
    // The name a playlist gets when the user gives none.
    static std::string playlistDefaultName(const std::string& address);

    Kind kind() const { return _kind; }
    const std::string& name() const { return _kind == Kind::Playlist ? _playlist.name : _panel.name(); }
    // Two entries are the same source when their identities match (a panel: address and username;
    // a playlist: its address).
    std::string identity() const;
    const std::optional<QDateTime>& lastUsed() const {
        return _kind == Kind::Playlist ? _playlist.lastUsed : _panel.lastUsed();
    }
    // The SHA-256 fingerprint of the certificate the user trusted for this source, if any.
    const std::optional<std::string>& pinnedCertificate() const {
        return _kind == Kind::Playlist ? _playlist.pinnedCertificate : _panel.pinnedCertificate();
    }
    // The password, or a playlist's address (sealed by the store, never shown or logged).
    const std::string& secret() const {
        return _kind == Kind::Playlist ? _playlist.address : _panel.password();
    }

    // The same entry with another secret: everything else, its trust included, stays.
    SavedSource withSecret(std::string secret) const;
    SavedSource withLastUsed(QDateTime time) const;

    // The same entry trusting exactly the certificate with this SHA-256 fingerprint.
    SavedSource trusting(std::string fingerprint) const;
    // What a connect starts from: the name, address, credentials and trust. What the source reports
    // at each connect (a panel's stream base) and the time of use are left to that connect.
    SavedSource forConnect() const;

    // The panel's record (empty for a playlist).
    const XtreamServer& panelRecord() const { return _panel; }
    // The playlist's record (empty for a panel).
    const PlaylistRecord& playlistRecord() const { return _playlist; }

    // A panel: the panel's fields in their order, then "kind". A playlist: "name", "password" (the
    // playlist's address, in the field the store seals), "guides", "guideOffsetHours", "lastUsed",
    // "certificateSha256" when trusted, then "kind".
    nlohmann::ordered_json toJson() const;
    // Strict like the panel's record; a "kind" other than "panel" or "playlist" throws OrvException.
    static SavedSource fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SavedSource&) const = default;

private:
    Kind _kind = Kind::Panel;
    XtreamServer _panel;
    PlaylistRecord _playlist;
};
