#pragma once

// Shared pieces of the holder tests: a panel client for the demo panel, request counting, and a
// recorder of what a holder looked like at each of its notifications.

#include "models/server.h"
#include "panel_server.h"
#include "services/panel_source.h"
#include "services/xtream_api.h"

#include <QObject>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline std::shared_ptr<XtreamApi> demoApi(const PanelServer& panel, std::string username = "demo",
                                          std::string password = "demo") {
    return std::make_shared<XtreamApi>(
        XtreamServer("Demo", panel.baseUrl(), std::move(username), std::move(password)));
}

// The same account as a source, as the holders take it.
inline std::shared_ptr<PanelSource> demoSource(const PanelServer& panel, std::string username = "demo",
                                               std::string password = "demo") {
    return std::make_shared<PanelSource>(demoApi(panel, std::move(username), std::move(password)));
}

// How many requests so far carried `fragment` in their path and query.
inline int requestsWith(const PanelServer& panel, const std::string& fragment) {
    const auto seen = panel.seenRequests();
    return int(std::count_if(seen.begin(), seen.end(),
                             [&](const std::string& r) { return r.find(fragment) != std::string::npos; }));
}

// Takes a snapshot of a holder at every changed() it emits.
template <typename Snapshot> class Recorder {
public:
    template <typename Holder>
    Recorder(Holder& holder, std::function<Snapshot()> take) : _take(std::move(take)) {
        _connection = QObject::connect(&holder, &Holder::changed, [this] { snapshots.push_back(_take()); });
    }
    ~Recorder() { QObject::disconnect(_connection); }
    std::vector<Snapshot> snapshots;

private:
    std::function<Snapshot()> _take;
    QMetaObject::Connection _connection;
};

// A panel whose login answer a test writes itself, for the shapes the demo panel never sends
// (no stream base, other account states).
class ScriptedLoginPanel {
public:
    ScriptedLoginPanel() {
        _server.Get("/player_api.php", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(_mutex);
            response.status = 200;
            // No keep-alive, so stopping the server does not wait for the client's idle connection.
            response.set_header("Connection", "close");
            response.set_content(_body, "application/json");
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~ScriptedLoginPanel() {
        _server.stop();
        _thread.join();
    }
    void answer(std::string body) {
        std::lock_guard lock(_mutex);
        _body = std::move(body);
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    httplib::Server _server;
    std::mutex _mutex;
    std::string _body = "{}";
    int _port = 0;
    std::thread _thread;
};
