#pragma once

#include "models/server.h"

#include <QDateTime>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// One saved source as the store keeps it and the lists show it: a panel account today (its record
// is the panel's, `XtreamServer`). The kind is written with the entry; entries saved before sources
// had kinds carry none and are panels.
class SavedSource {
public:
    enum class Kind { Panel };

    SavedSource() = default;
    explicit SavedSource(XtreamServer panel) : _panel(std::move(panel)) {}
    // A new panel login: the record has no time of use, stream base or trusted certificate yet.
    static SavedSource panel(std::string name, std::string url, std::string username, std::string password);

    Kind kind() const { return Kind::Panel; }
    const std::string& name() const { return _panel.name(); }
    // Two entries are the same source when their identities match (a panel: address and username).
    std::string identity() const;
    const std::optional<QDateTime>& lastUsed() const { return _panel.lastUsed(); }
    // The SHA-256 fingerprint of the certificate the user trusted for this source, if any.
    const std::optional<std::string>& pinnedCertificate() const { return _panel.pinnedCertificate(); }
    // The password (sealed by the store, never shown).
    const std::string& secret() const { return _panel.password(); }

    // The same entry with another password: everything else, its trust included, stays.
    SavedSource withSecret(std::string secret) const {
        return SavedSource(_panel.withPassword(std::move(secret)));
    }
    SavedSource withLastUsed(QDateTime time) const {
        return SavedSource(_panel.copyWith(std::nullopt, std::move(time)));
    }

    // The same entry trusting exactly the certificate with this SHA-256 fingerprint.
    SavedSource trusting(std::string fingerprint) const {
        return SavedSource(_panel.withPinnedCertificate(std::move(fingerprint)));
    }
    // What a connect starts from: the name, address, credentials and trust. What the source reports
    // at each connect (a panel's stream base) and the time of use are left to that connect.
    SavedSource forConnect() const;

    // The panel's record; every source is a panel today.
    const XtreamServer& panelRecord() const { return _panel; }

    // The panel's fields in their order, then "kind".
    nlohmann::ordered_json toJson() const;
    // Strict like the panel's record; a "kind" other than "panel" throws OrvException.
    static SavedSource fromJson(const nlohmann::ordered_json& json);

    bool operator==(const SavedSource&) const = default;

private:
    XtreamServer _panel;
};
