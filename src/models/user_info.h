#pragma once

#include "core/panel_json_types.h"

#include <string>

// The panel's "user_info" object from the login answer; every field is kept as text.
class UserInfo {
public:
    UserInfo() = default;
    UserInfo(std::string username, std::string status, std::string expDate, std::string activeCons,
             std::string maxConnections)
        : _username(std::move(username)), _status(std::move(status)), _expDate(std::move(expDate)),
          _activeCons(std::move(activeCons)), _maxConnections(std::move(maxConnections)) {}

    const std::string& username() const { return _username; }
    const std::string& status() const { return _status; }
    const std::string& expDate() const { return _expDate; }
    const std::string& activeCons() const { return _activeCons; }
    const std::string& maxConnections() const { return _maxConnections; }

    // "Unlimited" for "", "0" and "null"; a Unix time as the local date d/M/yyyy without leading
    // zeros; any other text unchanged.
    std::string expiryDisplay() const;

    static UserInfo fromJson(panel_json::Object json);

    bool operator==(const UserInfo&) const = default;

private:
    std::string _username;
    std::string _status;
    std::string _expDate;
    std::string _activeCons = "0";
    std::string _maxConnections = "1";
};
