#include "models/saved_source.h"

#include "core/errors.h"

namespace {
constexpr const char* kindKey = "kind";
constexpr const char* panelKind = "panel";
} // namespace

SavedSource SavedSource::panel(std::string name, std::string url, std::string username,
                               std::string password) {
    return SavedSource(
        XtreamServer(std::move(name), std::move(url), std::move(username), std::move(password)));
}

SavedSource SavedSource::forConnect() const {
    XtreamServer record(_panel.name(), _panel.url(), _panel.username(), _panel.password());
    if (const auto& pin = _panel.pinnedCertificate())
        record = record.withPinnedCertificate(*pin);
    return SavedSource(std::move(record));
}

std::string SavedSource::identity() const {
    return std::string(panelKind) + '\n' + _panel.url() + '\n' + _panel.username();
}

nlohmann::ordered_json SavedSource::toJson() const {
    nlohmann::ordered_json json = _panel.toJson();
    json[kindKey] = panelKind;
    return json;
}

SavedSource SavedSource::fromJson(const nlohmann::ordered_json& json) {
    if (json.is_object()) {
        const auto kind = json.find(kindKey);
        if (kind != json.end() && !kind->is_null() &&
            !(kind->is_string() && kind->get<std::string>() == panelKind))
            throw OrvException("Saved source: unknown kind");
    }
    return SavedSource(XtreamServer::fromJson(json));
}
