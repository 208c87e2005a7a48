/*
 * Carries the address parts a panel reports about itself, as unchecked text.
 */
#pragma once

#include "core/panel_json_types.h"

#include <string>

// The panel's "server_info" object from the login answer.
class ServerInfo {
public:
    ServerInfo() = default;
    ServerInfo(std::string url, std::string port, std::string serverProtocol)
        : _url(std::move(url)), _port(std::move(port)), _serverProtocol(std::move(serverProtocol)) {}

    const std::string& url() const { return _url; }
    // Text, not a number: a caller needing a numeric port must parse it and handle an empty value.
    const std::string& port() const { return _port; }
    const std::string& serverProtocol() const { return _serverProtocol; }

    static ServerInfo fromJson(panel_json::Object json);

    bool operator==(const ServerInfo&) const = default;

private:
    std::string _url;
    std::string _port;
    // Matches the fallback in fromJson, so both ways of building agree.
    std::string _serverProtocol = "http";
};
