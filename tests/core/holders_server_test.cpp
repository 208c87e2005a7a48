// The connection holder against real panels on 127.0.0.1 and a real store in a temporary folder.

#include "holders_fixture.h"

#include "core/errors.h"
#include "providers/server_provider.h"
#include "services/panel_source.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "support/await.h"
#include "support/store_files.h"

#include <QTemporaryDir>
#include <QUrl>

#include <QCoro/QCoroSignal>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Drives a ServerProvider through connect, reconnect and disconnect, and checks its end state as
// well as the state shown at each notification on the way. The fixture gives the holder a factory
// that turns a saved source into a panel client, and records one Snapshot for each changed signal,
// so a test can compare a whole run with a list. After a login the holder writes the server to
// storage, and the tests read it back through saved(). Tests that look at a later step clear the
// log first.
struct Snapshot {
    bool loading = false;
    std::optional<std::string> error;
    bool connected = false;
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Snapshot. Without it a failed comparison would print raw bytes.
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "{loading " << s.loading << ", error " << (s.error ? "\"" + *s.error + "\"" : "none")
        << ", connected " << s.connected << "}";
}

// Members are built in the order written and destroyed in reverse. The folder must therefore come
// before the stores with files in it, and the storage before the holder that refers to it.
class Connection : public ::testing::Test {
protected:
    Connection() {
        // The lambda reads limit when a source is made, not when the factory is set, so a test can
        // shorten the time limit just before it connects.
        holder.setSourceFactory([this](const SavedSource& saved) {
            auto api = std::make_shared<XtreamApi>(saved.panelRecord());
            api->setTimeLimits(limit, limit);
            return std::make_shared<PanelSource>(api);
        });
        // With no receiver object the lambda runs directly inside the emit, so each entry holds
        // the state exactly as a listener would see it at that moment.
        QObject::connect(&holder, &ServerProvider::changed, [this] { log.push_back(snapshot()); });
    }

    Snapshot snapshot() const { return {holder.isLoading(), holder.error(), holder.isConnected()}; }
    std::vector<XtreamServer> saved() { return await(storage.getSavedServers()); }

    QTemporaryDir dir;
    PanelServer panel{PanelOptions{.channels = 10, .movies = 10, .series = 10}};
    StoreThread thread{storeFilesIn(dir.path())};
    PreferencesStore store{dir.filePath("preferences.sqlite")};
    StorageService storage{thread};
    ServerProvider holder{storage};
    // Generous by default, so that a slow machine does not fail a login; the time-out case lowers
    // it.
    std::chrono::milliseconds limit = 15s;
    std::vector<Snapshot> log;
};

TEST_F(Connection, ConnectsAdoptsTheReportedStreamBaseAndSaves) {
    EXPECT_TRUE(await(holder.connect(panel.baseUrl(), "demo", "demo", "Demo Portal")));
    // Exactly two notifications: connect started, then login done. A save that succeeds adds no
    // third one.
    EXPECT_EQ(log, (std::vector<Snapshot>{{true, {}, false}, {false, {}, true}}));

    const XtreamServer& server = holder.server()->panelRecord();
    EXPECT_EQ(server.name(), "Demo Portal - demo");
    EXPECT_EQ(server.url(), panel.baseUrl());
    EXPECT_FALSE(server.lastUsed()); // only the saved copy carries the time of use
    ASSERT_TRUE(server.streamBaseUrl());
    // The client must hold the same record as the holder, or the addresses it builds could miss
    // the stream base adopted at login.
    EXPECT_EQ(std::static_pointer_cast<PanelSource>(holder.source())->client()->server(), server);
    // rfind with position 0 can only match at the start, so a result of 0 means "starts with".
    EXPECT_EQ(holder.source()->liveAddress(7, "ts").rfind(*server.streamBaseUrl(), 0), 0u);
    EXPECT_EQ(holder.userInfo()->status(), "Active");

    const auto list = saved();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name(), "Demo Portal - demo");
    EXPECT_EQ(list[0].password(), "demo");
    EXPECT_TRUE(list[0].lastUsed());
}

TEST_F(Connection, StreamBaseOnlyFromAReportedHostAndPort) {
    struct Case {
        const char* serverInfo;
        std::optional<std::string> base;
    };
    const Case cases[] = {
        {R"({"url":"cdn.example","port":"8080","server_protocol":"https"})", "https://cdn.example:8080"},
        {R"({"url":"cdn.example","port":8080,"server_protocol":""})", "http://cdn.example:8080"},
        {R"({"url":"cdn.example","port":"8080"})", "http://cdn.example:8080"},
        {R"({"url":"cdn.example"})", std::nullopt},
        {R"({"url":"","port":"80"})", std::nullopt},
        {"null", std::nullopt},
    };
    ScriptedLoginPanel scripted;
    // One holder serves all cases, so the case without a port, coming right after one with a base,
    // also shows that the earlier base is not carried over.
    for (const Case& c : cases) {
        scripted.answer(std::string(R"({"user_info":{"status":"Active"},"server_info":)") + c.serverInfo +
                        "}");
        ASSERT_TRUE(await(holder.connect(scripted.baseUrl(), "bob", "secret"))) << c.serverInfo;
        EXPECT_EQ(holder.server()->panelRecord().streamBaseUrl(), c.base) << c.serverInfo;
        // With no reported base, stream addresses start from the address used to connect.
        const std::string start = c.base.value_or(scripted.baseUrl());
        // The added slash ends the port, so that 8080 could not pass for a longer number starting
        // with the same digits.
        EXPECT_EQ(holder.source()->liveAddress(7, "ts").rfind(start + "/", 0), 0u) << c.serverInfo;
    }
}

TEST(ConnectionName, PortalNameOrUsernameAtHost) {
    struct Case {
        const char* address;
        std::optional<std::string> portal;
        const char* name;
    };
    const Case cases[] = {
        {"http://panel.example:8080", "Main", "Main - bob"},
        {"http://panel.example:8080", "", "bob@panel.example"},
        {"http://panel.example:8080/", std::nullopt, "bob@panel.example"},
        {"panel.example:8080", std::nullopt, "bob@"}, // no scheme, no host part
    };
    for (const Case& c : cases)
        EXPECT_EQ(connectionName(c.address, "bob", c.portal), c.name) << c.address;
}

TEST_F(Connection, FailedConnectsFromIdleShowTheMessageAlone) {
    ScriptedLoginPanel scripted;
    struct Case {
        const char* what;
        std::function<std::string()> prepare; // returns the address to connect to
        std::string password;
        // A predicate rather than a text, because the time-out and unreachable messages are
        // checked only in part.
        std::function<bool(const std::string&)> errorFits;
    };
    // The expected text is captured by value, since the returned predicate outlives this call.
    auto equals = [](std::string expected) {
        return [expected](const std::string& e) { return e == expected; };
    };
    // In the unreachable case "demo" is both username and password, so the check that it is absent
    // keeps the credentials out of the message.
    const std::vector<Case> cases = {
        {"refused account", [&] { return panel.baseUrl(); }, "wrong", equals("Wrong username or password")},
        {"expired account",
         [&] {
             scripted.answer(R"({"user_info":{"status":"Expired"}})");
             return scripted.baseUrl();
         },
         "secret", equals("Account is not active (status: Expired)")},
        {"status in lower case",
         [&] {
             // The status is compared with regard to case: "active" is refused, and the message
             // repeats it as received.
             scripted.answer(R"({"user_info":{"status":"active"}})");
             return scripted.baseUrl();
         },
         "secret", equals("Account is not active (status: active)")},
        {"status error",
         [&] {
             panel.setFault("login", PanelFault{.status = 503});
             return panel.baseUrl();
         },
         "demo", equals("Server returned 503")},
        {"not an object",
         [&] {
             panel.setFault("login", PanelFault{.body = PanelFault::Body::WrongTopLevel});
             return panel.baseUrl();
         },
         "demo", equals("Unexpected response format")},
        {"time-out",
         [&] {
             // The answer is held back 600 ms against a limit of 50 ms, so the client gives up
             // long before it arrives.
             limit = 50ms;
             panel.setFault("login", PanelFault{.delayMs = 600});
             return panel.baseUrl();
         },
         "demo", [](const std::string& e) { return e.find("timed out") != std::string::npos; }},
        {"unreachable", [] { return std::string("http://127.0.0.1:1"); }, "demo",
         [](const std::string& e) { return !e.empty() && e.find("demo") == std::string::npos; }},
    };
    for (const Case& c : cases) {
        // The log, limit and faults are reset before prepare() runs, because prepare() may set a
        // limit or fault of its own for this case.
        log.clear();
        limit = 15s;
        panel.clearFaults();
        const std::string address = c.prepare();
        EXPECT_FALSE(await(holder.connect(address, "demo", c.password))) << c.what;
        ASSERT_EQ(log.size(), 2u) << c.what;
        EXPECT_EQ(log[0], (Snapshot{true, {}, false})) << c.what;
        ASSERT_TRUE(holder.error()) << c.what;
        EXPECT_TRUE(c.errorFits(*holder.error())) << c.what << ": " << *holder.error();
        EXPECT_EQ(holder.error()->find("Exception: "), std::string::npos) << c.what;
        EXPECT_FALSE(holder.isLoading()) << c.what;
        // A failure from idle leaves no server, source or user info behind.
        EXPECT_FALSE(holder.server() || holder.source() || holder.userInfo()) << c.what;
    }
    EXPECT_TRUE(saved().empty());
}

TEST_F(Connection, ASavingFailureAfterLoginLeavesTheConnectionUp) {
    // A saved-servers entry that does not decode makes the save's read fail.
    store.setStringList(StorageService::savedServersKey, {"not json"});
    // The result covers the save too: it is false here although the login worked.
    EXPECT_FALSE(await(holder.connect(panel.baseUrl(), "demo", "demo")));
    // Three notifications: started, connected, then the save's error on top of a live connection.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], (Snapshot{false, {}, true}));
    EXPECT_TRUE(log[2].connected);
    ASSERT_TRUE(log[2].error);
    EXPECT_FALSE(log[2].error->empty());
    EXPECT_EQ(log[2].error->find("Exception: "), std::string::npos);
    EXPECT_TRUE(holder.isConnected());
    EXPECT_TRUE(holder.userInfo());
}

TEST_F(Connection, AFailureKeepsAnEarlierConnectionAndTheNextConnectClearsTheError) {
    ASSERT_TRUE(await(holder.connect(panel.baseUrl(), "demo", "demo", "First")));
    const auto source = holder.source();
    EXPECT_FALSE(await(holder.connect(panel.baseUrl(), "demo", "wrong")));
    EXPECT_TRUE(holder.isConnected());
    EXPECT_EQ(holder.server()->name(), "First - demo");
    // Compares pointers: the failed attempt must leave the very same source in use, not an equal
    // new one.
    EXPECT_EQ(holder.source(), source);
    ASSERT_TRUE(holder.error());

    log.clear();
    EXPECT_TRUE(await(holder.connect(panel.baseUrl(), "demo", "demo")));
    // The error is already gone in the first notification, while the earlier connection still
    // shows as up.
    EXPECT_EQ(log, (std::vector<Snapshot>{{true, {}, true}, {false, {}, true}}));
}

TEST_F(Connection, DisconnectClosesTheClientAndForgetsEverything) {
    holder.disconnect(); // while idle: still one notification
    EXPECT_EQ(log, (std::vector<Snapshot>{{false, {}, false}}));

    ASSERT_TRUE(await(holder.connect(panel.baseUrl(), "demo", "demo")));
    const auto source = holder.source();
    log.clear();
    holder.disconnect();
    EXPECT_EQ(log, (std::vector<Snapshot>{{false, {}, false}}));
    EXPECT_FALSE(holder.server() || holder.source() || holder.userInfo() || holder.error());
    // The test's own pointer keeps the source alive after the holder lets go, so this call reaches
    // a closed client and throws.
    EXPECT_THROW(await(source->liveCategories()), NetworkException);

    // A connect still running keeps its flag through a disconnect.
    auto running = holder.connect(panel.baseUrl(), "demo", "demo");
    holder.disconnect();
    EXPECT_TRUE(holder.isLoading());
    // Waits for the connect to end, so that it does not outlive the fixture's members it works on.
    await(std::move(running));
}

// A saved server keeps the name it was saved under (its portal's); the stream base is the one
// this login reports.
TEST_F(Connection, ReconnectKeepsTheNameAndRebuildsTheStreamBase) {
    ScriptedLoginPanel scripted;
    // No server_info here, so this login reports no stream base.
    scripted.answer(R"({"user_info":{"status":"Active"}})");
    ASSERT_TRUE(await(holder.connect(scripted.baseUrl(), "bob", "secret", "Portal")));
    ASSERT_EQ(saved().at(0).name(), "Portal - bob");

    // The entry is given an old base on purpose; its absence after reconnecting then proves that
    // it was dropped.
    const XtreamServer entry = saved().at(0).copyWith(std::string("http://stale.example:1"));
    EXPECT_TRUE(await(holder.reconnect(SavedSource(entry))));
    EXPECT_EQ(holder.server()->name(), "Portal - bob");
    EXPECT_FALSE(holder.server()->panelRecord().streamBaseUrl());
    auto list = saved();
    ASSERT_EQ(list.size(), 1u); // same address and username: the entry is replaced
    EXPECT_EQ(list[0].name(), "Portal - bob");
    EXPECT_EQ(list[0].password(), "secret");
}

TEST_F(Connection, QmlSeesTheConnectionButNoPassword) {
    holder.connect(QString::fromStdString(panel.baseUrl()), "demo", "demo", "Demo");
    EXPECT_TRUE(holder.property("isLoading").toBool());
    // The loading notification was sent during the call above, so the next one to wait for is the
    // login's.
    QCoro::waitFor(qCoro(&holder, &ServerProvider::changed));
    EXPECT_TRUE(holder.property("isConnected").toBool());
    const QVariantMap server = holder.property("server").toMap();
    EXPECT_EQ(server.value("name").toString(), "Demo - demo");
    EXPECT_FALSE(server.contains("password"));
    EXPECT_EQ(holder.property("userInfo").toMap().value("status").toString(), "Active");
    EXPECT_EQ(sourceFromVariant(holder.property("source")), holder.source());
    // The store answers at once, so the save has ended with the login's notification.
    EXPECT_EQ(saved().size(), 1u);
}

} // namespace
