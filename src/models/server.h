#pragma once

#include <QDateTime>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace stored_json {
struct Access;
}

// One account on one Xtream panel: where the panel is, the credentials, the display name and the
// stream base address the panel reported at login. Every address toward a panel is built here.
class XtreamServer {
public:
    XtreamServer() = default;
    XtreamServer(std::string name, std::string url, std::string username, std::string password,
                 std::optional<std::string> streamBaseUrl = {}, std::optional<QDateTime> lastUsed = {});

    const std::string& name() const { return _name; }
    const std::string& url() const { return _url; }
    const std::string& username() const { return _username; }
    const std::string& password() const { return _password; }
    const std::optional<std::string>& streamBaseUrl() const { return _streamBaseUrl; }
    const std::optional<QDateTime>& lastUsed() const { return _lastUsed; }
    // SHA-256 fingerprint (AB:CD:...) of a certificate the user chose to trust for this panel's host
    // and port although no authority vouches for it; absent for panels verified the usual way.
    const std::optional<std::string>& pinnedCertificate() const { return _pinnedCertificate; }

    // The API address with the credentials; the panel client appends "&action=...".
    std::string baseApiUrl() const;
    // The full guide (XMLTV) address, with the credentials written exactly as in baseApiUrl.
    std::string xmltvUrl() const;
    std::string liveStreamUrl(long long streamId, const std::string& extension) const;
    std::string vodStreamUrl(long long streamId, const std::string& extension) const;
    std::string seriesStreamUrl(long long episodeId, const std::string& extension) const;
    // Catch-up address; `start` is written with its calendar fields as held (no zone conversion).
    std::string timeshiftUrl(long long streamId, const QDateTime& start, long long durationMinutes) const;

    // A value given replaces the field; an absent argument keeps it, so a set field is never cleared.
    XtreamServer copyWith(std::optional<std::string> streamBaseUrl = {},
                          std::optional<QDateTime> lastUsed = {}) const;

    // The same record, trusting exactly the certificate with this SHA-256 fingerprint.
    XtreamServer withPinnedCertificate(std::string fingerprint) const;
    // The same record (name, stream base, pinned certificate, time of use) with another password:
    // a locked entry whose password is typed again stays the entry it was.
    XtreamServer withPassword(std::string password) const;

    // True when streams may come from `announcedBase`, the stream base the panel reports at login:
    // never from an address weaker than the panel's own (plain HTTP where the panel is on HTTPS),
    // which would send the credentials in the clear.
    bool mayStreamFrom(const std::string& announcedBase) const;

    // Always the six keys below in a fixed order, absent optionals as JSON null; then
    // "certificateSha256" only when a certificate is pinned (older entries simply lack it).
    nlohmann::ordered_json toJson() const;
    // Compact JSON text of toJson().
    std::string encode() const;
    // Strict reading: a value of the wrong type throws OrvException; missing keys and null take defaults.
    static XtreamServer fromJson(const nlohmann::json& json);
    static XtreamServer fromJson(const nlohmann::ordered_json& json);
    // Throws OrvException when the text is not JSON or its top level is not an object.
    static XtreamServer decode(const std::string& text);

    bool operator==(const XtreamServer& other) const;

private:
    friend struct stored_json::Access;
    // The stored fields, in their stored order (defined beside the reader and writer).
    template <typename Self, typename Visit> static void eachField(Self& self, Visit&& visit);

    std::string _streamUrl() const;
    // "<username>/<password>/", each percent-encoded, as stream paths carry them.
    std::string _credentialPath() const;

    std::string _name;
    std::string _url;
    std::string _username;
    std::string _password;
    std::optional<std::string> _streamBaseUrl;
    std::optional<QDateTime> _lastUsed;
    std::optional<std::string> _pinnedCertificate;
};
