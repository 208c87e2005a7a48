/*
 * Holds the login decisions as plain functions over standard types, and a Qt object that stores
 * the form's inputs and passes them to those functions. A setter stores its value and emits
 * changed, upon which bound properties such as chosenPortal and canConnect are read again; nothing
 * derived is cached. connectRequest rebuilds the portal list from the stored maps at each call, so
 * it uses the inputs as they are at that moment.
 */
#include "screens/login_form.h"

#include <algorithm>

namespace login_rules {

int chosenPortal(int selected, int portalCount) {
    // With 3 portals a selected 5 gives 2, and -1 gives 0. With no portals min yields -1 and max
    // lifts it to 0, so a result of 0 does not prove that a portal exists.
    return std::max(0, std::min(selected, portalCount - 1));
}

bool canConnect(bool connecting, bool configLoading, int portalCount) {
    return !connecting && !configLoading && portalCount > 0;
}

std::optional<ConnectRequest> connectRequest(const std::vector<Portal>& portals, int selected,
                                             bool connecting, bool configLoading, const std::string& username,
                                             const std::string& password) {
    const std::string trimmed = QString::fromStdString(username).trimmed().toStdString();
    // canConnect has to pass before the indexing below, because it is what ensures that the list
    // holds at least one portal.
    if (!canConnect(connecting, configLoading, int(portals.size())) || trimmed.empty() || password.empty())
        return std::nullopt;
    const Portal& portal = portals[std::size_t(chosenPortal(selected, int(portals.size())))];
    if (portal.address.empty())
        return std::nullopt;
    return ConnectRequest{portal.address, trimmed, password, portal.name};
}

std::string portalLabel(const std::string& name, int index) {
    return name.empty() ? "Portal " + std::to_string(index + 1) : name;
}

SavedAction savedAction(bool connecting, bool locked) {
    if (connecting)
        return SavedAction::None;
    return locked ? SavedAction::AskPassword : SavedAction::Connect;
}

bool mayUnlock(bool connecting, const std::string& password) {
    return !connecting && !password.empty();
}

} // namespace login_rules

namespace {
std::string text(const QVariant& value) {
    // A missing key arrives as an invalid variant, which counts as null, so it becomes an empty
    // string.
    return value.isNull() ? std::string() : value.toString().toStdString();
}
} // namespace

// Unlike the other setters this one does not compare first, so assigning an equal list still
// signals.
void LoginForm::setPortals(const QVariantList& portals) {
    _portals = portals;
    emit changed();
}

void LoginForm::setSelectedPortal(int selected) {
    if (selected == _selected)
        return;
    // The raw position is kept, not the clamped one: a 4 stored while 3 portals are listed reads
    // as 2 through chosenPortal(), and as 4 again once 5 are listed.
    _selected = selected;
    emit changed();
}

void LoginForm::setConnecting(bool connecting) {
    if (connecting == _connecting)
        return;
    _connecting = connecting;
    emit changed();
}

void LoginForm::setConfigLoading(bool loading) {
    if (loading == _configLoading)
        return;
    _configLoading = loading;
    emit changed();
}

int LoginForm::chosenPortal() const {
    return login_rules::chosenPortal(_selected, int(_portals.size()));
}

bool LoginForm::canConnect() const {
    return login_rules::canConnect(_connecting, _configLoading, int(_portals.size()));
}

std::vector<login_rules::Portal> LoginForm::_portalList() const {
    std::vector<login_rules::Portal> list;
    list.reserve(std::size_t(_portals.size()));
    for (const QVariant& portal : _portals) {
        const QVariantMap map = portal.toMap();
        list.push_back({text(map.value(QStringLiteral("name"))), text(map.value(QStringLiteral("address")))});
    }
    return list;
}

QVariantMap LoginForm::connectRequest(const QString& username, const QString& password) const {
    const auto request = login_rules::connectRequest(_portalList(), _selected, _connecting, _configLoading,
                                                     username.toStdString(), password.toStdString());
    if (!request)
        return {};
    return {{QStringLiteral("address"), QString::fromStdString(request->address)},
            {QStringLiteral("username"), QString::fromStdString(request->username)},
            {QStringLiteral("password"), QString::fromStdString(request->password)},
            {QStringLiteral("portalName"), QString::fromStdString(request->portalName)}};
}

QString LoginForm::portalLabel(const QVariant& portal, int index) const {
    return QString::fromStdString(
        login_rules::portalLabel(text(portal.toMap().value(QStringLiteral("name"))), index));
}

LoginForm::SavedChoice LoginForm::savedChoice(bool locked) const {
    switch (login_rules::savedAction(_connecting, locked)) {
    case login_rules::SavedAction::Connect:
        return ConnectSaved;
    case login_rules::SavedAction::AskPassword:
        return AskPassword;
    case login_rules::SavedAction::None:
        break;
    }
    return DoNothing;
}

bool LoginForm::mayUnlock(const QString& password) const {
    return login_rules::mayUnlock(_connecting, password.toStdString());
}
