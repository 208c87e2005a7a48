/*
 * Builds the addresses used toward a panel and converts the account record to and from stored
 * JSON. API and guide addresses start from the panel's own address, while live, film, episode and
 * catch-up streams start from the reported stream base when there is one. Each base passes through
 * withoutTrailingSlash before a path is added, and credentials pass through percentEncoded.
 * Storage runs through eachField, whose single list serves reading and writing.
 */
#include "models/server.h"

#include "core/errors.h"
#include "core/iso_time.h"
#include "core/stored_json.h"

#include <QUrl>

namespace {

// A base loses exactly one trailing "/"; nothing else is normalised.
std::string withoutTrailingSlash(const std::string& base) {
    // The paths added later begin with "/", so keeping this one would double it.
    if (!base.empty() && base.back() == '/')
        return base.substr(0, base.size() - 1);
    return base;
}

// Credentials go into both the query and the path of an address: every byte but the unreserved
// ones is written as %XX, so "&", "#", "%", "+", "?", "/" and spaces reach the panel as typed.
std::string percentEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Three bytes for each input byte is the worst case, so the text never has to grow in the
    // loop.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and the shift below would index
        // outside the table. As unsigned, 0xC3 gives 12 and 3, written "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

// Pads to two places for the catch-up time: 7 becomes "07", 12 stays "12".
std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

constexpr const char* what = "Saved server";

} // namespace

XtreamServer::XtreamServer(std::string name, std::string url, std::string username, std::string password,
                           std::optional<std::string> streamBaseUrl, std::optional<QDateTime> lastUsed)
    : _name(std::move(name)), _url(std::move(url)), _username(std::move(username)),
      _password(std::move(password)), _streamBaseUrl(std::move(streamBaseUrl)),
      _lastUsed(std::move(lastUsed)) {}

// The password comes last, so further parameters can be appended directly. xmltvUrl depends on the
// script path following the trimmed base at once.
std::string XtreamServer::baseApiUrl() const {
    return withoutTrailingSlash(_url) + "/player_api.php?username=" + percentEncoded(_username) +
           "&password=" + percentEncoded(_password);
}

std::string XtreamServer::_credentialPath() const {
    return percentEncoded(_username) + "/" + percentEncoded(_password) + "/";
}

// Swaps the script name by position, not by search, so the same text inside the panel's address is
// left alone. With a base of 20 characters, the 15 from index 20 on are replaced and the query
// stays as it was.
std::string XtreamServer::xmltvUrl() const {
    static const std::string api = "/player_api.php";
    std::string address = baseApiUrl();
    return address.replace(withoutTrailingSlash(_url).size(), api.size(), "/xmltv.php");
}

// Falls back to the panel's own address while no stream base has been recorded.
std::string XtreamServer::_streamUrl() const {
    return withoutTrailingSlash(_streamBaseUrl.value_or(_url));
}

// For user "a b", password "c", id 42 and extension "ts", the part after the base is
// "/live/a%20b/c/42.ts".
std::string XtreamServer::liveStreamUrl(long long streamId, const std::string& extension) const {
    return _streamUrl() + "/live/" + _credentialPath() + std::to_string(streamId) + "." + extension;
}

std::string XtreamServer::vodStreamUrl(long long streamId, const std::string& extension) const {
    return _streamUrl() + "/movie/" + _credentialPath() + std::to_string(streamId) + "." + extension;
}

std::string XtreamServer::seriesStreamUrl(long long episodeId, const std::string& extension) const {
    return _streamUrl() + "/series/" + _credentialPath() + std::to_string(episodeId) + "." + extension;
}

std::string XtreamServer::timeshiftUrl(long long streamId, const QDateTime& start,
                                       long long durationMinutes) const {
    // Date and time are joined by ":" and hour and minute by "-": 5 March 2024 at 07:30 becomes
    // "2024-03-05:07-30". Seconds are dropped.
    const QDate date = start.date();
    const QTime time = start.time();
    const std::string startText = std::to_string(date.year()) + "-" + twoDigits(date.month()) + "-" +
                                  twoDigits(date.day()) + ":" + twoDigits(time.hour()) + "-" +
                                  twoDigits(time.minute());
    return _streamUrl() + "/streaming/timeshift.php?username=" + percentEncoded(_username) +
           "&password=" + percentEncoded(_password) + "&stream=" + std::to_string(streamId) +
           "&start=" + startText + "&duration=" + std::to_string(durationMinutes);
}

XtreamServer XtreamServer::copyWith(std::optional<std::string> streamBaseUrl,
                                    std::optional<QDateTime> lastUsed) const {
    XtreamServer copy = *this;
    if (streamBaseUrl)
        copy._streamBaseUrl = std::move(streamBaseUrl);
    if (lastUsed)
        copy._lastUsed = std::move(lastUsed);
    return copy;
}

XtreamServer XtreamServer::withPinnedCertificate(std::string fingerprint) const {
    XtreamServer copy = *this;
    copy._pinnedCertificate = std::move(fingerprint);
    return copy;
}

// Copying the whole record first carries every other field along, including ones added later.
XtreamServer XtreamServer::withPassword(std::string password) const {
    XtreamServer copy = *this;
    copy._password = std::move(password);
    return copy;
}

// Only schemes are compared, so another host is accepted. A panel not on HTTPS accepts any base;
// one on HTTPS refuses a base without a scheme.
bool XtreamServer::mayStreamFrom(const std::string& announcedBase) const {
    const QString panelScheme = QUrl(QString::fromStdString(_url)).scheme().toLower();
    const QString streamScheme = QUrl(QString::fromStdString(announcedBase)).scheme().toLower();
    return panelScheme != u"https" || streamScheme == u"https";
}

// The keys and their order are the stored format: after a rename, values saved under the old key
// are no longer found. As a template defined here, it can be instantiated only from this source
// file.
template <typename Self, typename Visit> void XtreamServer::eachField(Self& self, Visit&& visit) {
    visit("name", self._name);
    visit("url", self._url);
    visit("username", self._username);
    visit("password", self._password);
    visit("streamBaseUrl", self._streamBaseUrl);
    visit("lastUsed", self._lastUsed);
    // Older entries simply lack it.
    visit("certificateSha256", self._pinnedCertificate, stored_json::omitWhenAbsent);
}

nlohmann::ordered_json XtreamServer::toJson() const {
    return stored_json::write(*this);
}

std::string XtreamServer::encode() const {
    return stored_json::encode(*this, what);
}

XtreamServer XtreamServer::fromJson(const nlohmann::json& json) {
    return stored_json::read<XtreamServer>(json, what);
}

XtreamServer XtreamServer::fromJson(const nlohmann::ordered_json& json) {
    return stored_json::read<XtreamServer>(json, what);
}

// The reader's own wording of a parse error quotes the text it read last, which may be the password:
// the errors name only the byte.
XtreamServer XtreamServer::decode(const std::string& text) {
    return stored_json::decode<XtreamServer>(text, what);
}

// Written out by hand, so a new field must be added here too. SavedSource's defaulted comparison
// relies on it for panels.
bool XtreamServer::operator==(const XtreamServer& other) const {
    return _name == other._name && _url == other._url && _username == other._username &&
           _password == other._password && _streamBaseUrl == other._streamBaseUrl &&
           _lastUsed == other._lastUsed && _pinnedCertificate == other._pinnedCertificate;
}
