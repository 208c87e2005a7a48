#pragma once

// The login form's rules: which portal a login goes to, when Connect may be pressed, what it sends
// (the username trimmed, the password exactly as typed), and what a saved source does when chosen.
// The login screen creates one and binds its inputs; the rules are tested here, not in QML.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace login_rules {

struct Portal {
    std::string name;
    std::string address;
};

struct ConnectRequest {
    std::string address, username, password, portalName;
    bool operator==(const ConnectRequest&) const = default;
};

// After a configuration change a stored position beyond the end means the last portal.
int chosenPortal(int selected, int portalCount);
bool canConnect(bool connecting, bool configLoading, int portalCount);
// What Connect sends: nothing while it may not be pressed, for a blank username or an empty password
// (a password of spaces is a password), or toward a portal without an address.
std::optional<ConnectRequest> connectRequest(const std::vector<Portal>& portals, int selected,
                                             bool connecting, bool configLoading, const std::string& username,
                                             const std::string& password);
// A portal without a name is listed by its position from 1.
std::string portalLabel(const std::string& name, int index);

enum class SavedAction { None, Connect, AskPassword };
// Choosing a saved source: nothing while a connect runs; a locked one asks for its password.
SavedAction savedAction(bool connecting, bool locked);
// A password typed for a locked source is sent when not connecting and not empty.
bool mayUnlock(bool connecting, const std::string& password);

} // namespace login_rules

class LoginForm : public QObject {
    Q_OBJECT
    // ConfigProvider.activePortals: [{name, address, ...}].
    Q_PROPERTY(QVariantList portals READ portals WRITE setPortals NOTIFY changed)
    Q_PROPERTY(int selectedPortal READ selectedPortal WRITE setSelectedPortal NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting WRITE setConnecting NOTIFY changed)
    Q_PROPERTY(bool configLoading READ configLoading WRITE setConfigLoading NOTIFY changed)
    Q_PROPERTY(int chosenPortal READ chosenPortal NOTIFY changed)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY changed)

public:
    enum SavedChoice { DoNothing, ConnectSaved, AskPassword };
    Q_ENUM(SavedChoice)

    using QObject::QObject;

    QVariantList portals() const { return _portals; }
    void setPortals(const QVariantList& portals);
    int selectedPortal() const { return _selected; }
    void setSelectedPortal(int selected);
    bool connecting() const { return _connecting; }
    void setConnecting(bool connecting);
    bool configLoading() const { return _configLoading; }
    void setConfigLoading(bool loading);
    int chosenPortal() const;
    bool canConnect() const;

    // {address, username, password, portalName}, or an empty map when nothing is to be sent.
    Q_INVOKABLE QVariantMap connectRequest(const QString& username, const QString& password) const;
    Q_INVOKABLE QString portalLabel(const QVariant& portal, int index) const;
    Q_INVOKABLE SavedChoice savedChoice(bool locked) const;
    Q_INVOKABLE bool mayUnlock(const QString& password) const;

signals:
    void changed();

private:
    std::vector<login_rules::Portal> _portalList() const;

    QVariantList _portals;
    int _selected = 0;
    bool _connecting = false;
    bool _configLoading = false;
};
