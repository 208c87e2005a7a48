#include "models/server.h"

#include "core/iso_time.h"
#include "core/errors.h"

namespace {

// A base loses exactly one trailing "/"; nothing else is normalised.
std::string withoutTrailingSlash(const std::string& base) {
    if (!base.empty() && base.back() == '/')
        return base.substr(0, base.size() - 1);
    return base;
}

std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

template <typename Json> std::string requiredText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw OrvException(std::string("Saved server: \"") + key + "\" is not a text");
    return it->template get<std::string>();
}

template <typename Json> std::optional<std::string> optionalText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw OrvException(std::string("Saved server: \"") + key + "\" is not a text");
    return it->template get<std::string>();
}

template <typename Json> XtreamServer readServer(const Json& json) {
    if (!json.is_object())
        throw OrvException("Saved server: not a JSON object");
    std::optional<QDateTime> lastUsed;
    if (const auto text = optionalText(json, "lastUsed"))
        lastUsed = parseIsoTime(*text); // a text that is not a date-time gives absent
    return XtreamServer(requiredText(json, "name"), requiredText(json, "url"), requiredText(json, "username"),
                        requiredText(json, "password"), optionalText(json, "streamBaseUrl"), lastUsed);
}

} // namespace

XtreamServer::XtreamServer(std::string name, std::string url, std::string username, std::string password,
                           std::optional<std::string> streamBaseUrl, std::optional<QDateTime> lastUsed)
    : _name(std::move(name)), _url(std::move(url)), _username(std::move(username)),
      _password(std::move(password)), _streamBaseUrl(std::move(streamBaseUrl)),
      _lastUsed(std::move(lastUsed)) {}

std::string XtreamServer::baseApiUrl() const {
    return withoutTrailingSlash(_url) + "/player_api.php?username=" + _username + "&password=" + _password;
}

std::string XtreamServer::xmltvUrl() const {
    static const std::string api = "/player_api.php";
    std::string address = baseApiUrl();
    return address.replace(withoutTrailingSlash(_url).size(), api.size(), "/xmltv.php");
}

std::string XtreamServer::_streamUrl() const {
    return withoutTrailingSlash(_streamBaseUrl.value_or(_url));
}

std::string XtreamServer::liveStreamUrl(long long streamId, const std::string& extension) const {
    return _streamUrl() + "/live/" + _username + "/" + _password + "/" + std::to_string(streamId) + "." +
           extension;
}

std::string XtreamServer::vodStreamUrl(long long streamId, const std::string& extension) const {
    return _streamUrl() + "/movie/" + _username + "/" + _password + "/" + std::to_string(streamId) + "." +
           extension;
}

std::string XtreamServer::seriesStreamUrl(long long episodeId, const std::string& extension) const {
    return _streamUrl() + "/series/" + _username + "/" + _password + "/" + std::to_string(episodeId) + "." +
           extension;
}

std::string XtreamServer::timeshiftUrl(long long streamId, const QDateTime& start,
                                       long long durationMinutes) const {
    const QDate date = start.date();
    const QTime time = start.time();
    const std::string startText = std::to_string(date.year()) + "-" + twoDigits(date.month()) + "-" +
                                  twoDigits(date.day()) + ":" + twoDigits(time.hour()) + "-" +
                                  twoDigits(time.minute());
    return _streamUrl() + "/streaming/timeshift.php?username=" + _username + "&password=" + _password +
           "&stream=" + std::to_string(streamId) + "&start=" + startText +
           "&duration=" + std::to_string(durationMinutes);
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

nlohmann::ordered_json XtreamServer::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["name"] = _name;
    json["url"] = _url;
    json["username"] = _username;
    json["password"] = _password;
    json["streamBaseUrl"] =
        _streamBaseUrl ? nlohmann::ordered_json(*_streamBaseUrl) : nlohmann::ordered_json();
    json["lastUsed"] = _lastUsed ? nlohmann::ordered_json(isoText(*_lastUsed)) : nlohmann::ordered_json();
    return json;
}

std::string XtreamServer::encode() const {
    try {
        return toJson().dump();
    } catch (const nlohmann::json::exception&) {
        // Only text that is not UTF-8 can fail here; say so without quoting the record.
        throw OrvException("Saved server: a field is not valid UTF-8 text");
    }
}

XtreamServer XtreamServer::fromJson(const nlohmann::json& json) {
    return readServer(json);
}

XtreamServer XtreamServer::fromJson(const nlohmann::ordered_json& json) {
    return readServer(json);
}

XtreamServer XtreamServer::decode(const std::string& text) {
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The reader's own wording quotes the text it read last, which may be the password.
        throw OrvException("Saved server: invalid JSON at byte " + std::to_string(e.byte));
    } catch (const nlohmann::json::out_of_range&) {
        throw OrvException("Saved server: a number is out of range");
    }
    return readServer(json);
}

bool XtreamServer::operator==(const XtreamServer& other) const {
    return _name == other._name && _url == other._url && _username == other._username &&
           _password == other._password && _streamBaseUrl == other._streamBaseUrl &&
           _lastUsed == other._lastUsed;
}
