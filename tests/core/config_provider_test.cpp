// The configuration holder against the real panel server (which also serves the configuration
// document) and a real SQLite store in a temporary folder.
// Records and faults are built with designated initializers that name only what differs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/errors.h"
#include "panel_server.h"
#include "providers/config_provider.h"
#include "services/preferences_store.h"
#include "support/await.h"
#include "support/test_panel.h"

#include <QCoro/QCoroSignal>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Each test gets its own folder, store and server, so a cached copy from one test cannot reach
// another. The providers are locals of the tests and are destroyed before the fixture, whose
// members their callbacks use.
class ConfigProviderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so `dir` has to stand above `store`,
    // whose file lies in it. Destruction runs the other way: the store goes before its folder is
    // removed.
    std::unique_ptr<PreferencesStore> store =
        std::make_unique<PreferencesStore>(dir.filePath("prefs.sqlite"));
    PanelServer server{smallPanel()};

    ConfigSettings settings() const { return {server.configBaseUrl(), PanelServer::configProject, "demo"}; }

    // A base address where nothing listens.
    static std::string deadBaseUrl() {
        // The inner block ends the server's life before the address is returned. The address is
        // therefore well formed and passes the settings checks, but a connection to it fails.
        std::string base;
        {
            PanelServer gone(smallPanel());
            base = gone.configBaseUrl();
        }
        return base;
    }

    std::unique_ptr<ConfigProvider> provider(ConfigSettings s, std::chrono::milliseconds limit = 5s) {
        // The store is handed over as a function that gives it, not as an object, which is what
        // lets CacheWriteFailureFallsBackToTheCopyThatCanBeRead pass one that throws.
        auto p = std::make_unique<ConfigProvider>(FirebaseConfigService(std::move(s), limit),
                                                  [this]() -> PreferencesStore& { return *store; });
        // Records isLoading() at the moment of each notification, so the vector shows both how
        // many there were and what state each one announced. The raw pointer is captured because
        // `p` itself is moved out to the caller.
        QObject::connect(p.get(), &ConfigProvider::changed,
                         [this, raw = p.get()] { notifications.push_back(raw->isLoading()); });
        return p;
    }

    // Loads and checks the holder's notification contract: loading on the first, settled on the second.
    void load(ConfigProvider& p) {
        // Emptied first, because all providers of a test write into the same vector and the check
        // below counts the notifications of this load alone.
        notifications.clear();
        await(p.load());
        EXPECT_EQ(notifications, (std::vector<bool>{true, false}));
        EXPECT_FALSE(p.isLoading());
    }

    // What the server would send at this moment, run through the service's own parser. After an
    // updateConfig() it gives the new content, so compare before changing the document again.
    AppRemoteConfig served() const {
        return FirebaseConfigService::parseDocument(PanelServer::configDocumentJson(server.config()));
    }
    std::optional<std::string> cached() { return store->getString(ConfigProvider::cacheKey); }

    std::vector<bool> notifications;
};

} // namespace

TEST_F(ConfigProviderTest, FetchedConfigIsInForceAndCached) {
    server.updateConfig([](DemoConfig& c) {
        c.defaultStreamType = "hls";
        c.accentColor = "#80112233";
        c.windows.latestVersion = "1.1.0";
    });
    auto p = provider(settings());
    EXPECT_TRUE(p->isLoading()); // from creation until the first load ends
    load(*p);

    // The text after << is evaluated only when the assertion fails, that is, when there is an
    // error to dereference. The other checks of this form rely on the same.
    ASSERT_FALSE(p->error()) << *p->error();
    EXPECT_EQ(p->config(), served());
    ASSERT_FALSE(p->activePortals().empty());
    // The cache holds the record's own JSON text, not the document as the service sent it, and is
    // compared character by character.
    EXPECT_EQ(cached(), p->config().toJson().dump());

    // What QML reads.
    EXPECT_EQ(p->liveStreamExtension(), "m3u8");
    // Colours reach QML with the alpha first. The accent already has eight digits and passes
    // unchanged; the primary shows the opaque FF in front of its six.
    EXPECT_EQ(p->themeMap().value("accent").toString(), "#80112233");
    EXPECT_EQ(p->themeMap().value("primary").toString(), "#FF4C1D95");
    EXPECT_TRUE(p->updateInfoMap().value("hasUpdate").toBool());
    const auto portals = p->activePortalList();
    ASSERT_EQ(portals.size(), qsizetype(p->activePortals().size()));
    EXPECT_EQ(portals[0].toMap().value("address").toString().toStdString(), p->activePortals()[0].address());
    EXPECT_EQ(p->configMap().value("defaultStreamType").toString(), "hls");

    // The retry action starts a load and returns at once; the load ends with the second notification.
    server.updateConfig([](DemoConfig& c) { c.defaultStreamType = "ts"; });
    // Relies on the first notification going out inside loadConfig(), before it returns. The wait
    // below then catches the next `changed`, which is the settled one.
    p->loadConfig();
    EXPECT_TRUE(p->isLoading());
    QCoro::waitFor(qCoro(p.get(), &ConfigProvider::changed));
    EXPECT_FALSE(p->isLoading());
    EXPECT_EQ(p->liveStreamExtension(), "ts");
}

TEST_F(ConfigProviderTest, EveryFailureFallsBackToTheCachedCopy) {
    // This good load fills the cache that the cases below fall back to.
    auto first = provider(settings());
    load(*first);
    const AppRemoteConfig good = first->config();

    struct Case {
        const char* name;
        PanelFault fault;
        bool deadServer = false;
        std::chrono::milliseconds limit = 5s;
    };
    // The limit matters in the "too slow" case, where 100 ms run out long before the answer
    // delayed by 1500 ms. "service down" injects no fault and gets its failure from the address
    // alone.
    const Case cases[] = {
        {"status 500", {.status = 500}},
        {"not JSON", {.body = PanelFault::Body::NotJson}},
        {"wrong top level", {.body = PanelFault::Body::WrongTopLevel}},
        {"cut short", {.body = PanelFault::Body::CloseMidBody}},
        {"too slow", {.delayMs = 1500}, false, 100ms},
        {"service down", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearFaults();
        server.setFault("config", c.fault);
        // The document changed since the good load: a fallback must not show the new content.
        server.updateConfig([](DemoConfig& d) { d.defaultStreamType = "changed"; });
        ConfigSettings s = settings();
        if (c.deadServer)
            s.baseUrl = deadBaseUrl();

        auto withCache = provider(s, c.limit);
        load(*withCache);
        EXPECT_FALSE(withCache->error()) << *withCache->error();
        EXPECT_EQ(withCache->config(), good);

        // The same failure without a cached copy shows its text and keeps the default record.
        store->remove(ConfigProvider::cacheKey);
        auto withoutCache = provider(s, c.limit);
        load(*withoutCache);
        ASSERT_TRUE(withoutCache->error());
        EXPECT_EQ(withoutCache->config(), AppRemoteConfig::defaults());
        // The holder shows the bare message, without the "Exception: " that errorText puts in
        // front elsewhere in these tests.
        EXPECT_EQ(withoutCache->error()->find("Exception: "), std::string::npos) << *withoutCache->error();
        EXPECT_EQ(withoutCache->errorQString().toStdString(), *withoutCache->error());
        // Puts the copy back for the next case; the failed load without a cache has left nothing
        // there.
        store->setString(ConfigProvider::cacheKey, good.toJson().dump());
    }
}

TEST_F(ConfigProviderTest, StatusErrorAndTimeoutTexts) {
    server.setFault("config", {.status = 500});
    // The store of this test is new and empty, so there is no copy to fall back to and the error
    // text is shown.
    auto p = provider(settings());
    load(*p);
    EXPECT_EQ(p->error(), "Failed to fetch config (500)");

    server.setFault("config", {.delayMs = 1500});
    auto slow = provider(settings(), 100ms);
    load(*slow);
    ASSERT_TRUE(slow->error());
    EXPECT_NE(slow->error()->find("timed out"), std::string::npos) << *slow->error();
}

TEST_F(ConfigProviderTest, MissingDocumentPutsTheDefaultRecordInForceAndInTheCache) {
    // Differs from the default record, whose stream type is "ts", so the checks can tell a
    // fallback to this copy from the default record. A 404 counts as an answer: it replaces the
    // earlier copy instead of falling back to it.
    const AppRemoteConfig earlier({.defaultStreamType = "hls"});
    store->setString(ConfigProvider::cacheKey, earlier.toJson().dump());
    server.setFault("config", {.status = 404});

    auto p = provider(settings());
    load(*p);
    EXPECT_FALSE(p->error());
    EXPECT_EQ(p->config(), AppRemoteConfig::defaults());
    EXPECT_EQ(cached(), AppRemoteConfig::defaults().toJson().dump());
}

TEST_F(ConfigProviderTest, UndecodableCacheCountsAsNoCopyAndStays) {
    server.setFault("config", {.status = 503});
    // Four ways a copy can be unreadable: no JSON at all, a wrong top level, a field of the wrong
    // type and a list element of the wrong type. The error shown is that of the fetch (503), not
    // that of the cache.
    for (const char* value : {"not json", "[]", R"({"showExpiration":"yes"})", R"({"portals":[1]})"}) {
        SCOPED_TRACE(value);
        store->setString(ConfigProvider::cacheKey, value);
        auto p = provider(settings());
        load(*p);
        EXPECT_EQ(p->error(), "Failed to fetch config (503)");
        EXPECT_EQ(p->config(), AppRemoteConfig::defaults());
        // The failed read neither removes the stored text nor writes the default record over it.
        EXPECT_EQ(cached(), value);
    }
}

TEST_F(ConfigProviderTest, BadSettingsFailAtOnceWithoutARequestAndNeverShowTheKey) {
    ConfigSettings noProject = settings();
    noProject.project.clear();
    noProject.apiKey = "AIzaSecretKeyThatMustNeverBeShown";
    auto p = provider(noProject);
    load(*p);
    ASSERT_TRUE(p->error());
    // rfind with position 0 looks at the start of the text alone, so 0 means "begins with".
    EXPECT_EQ(p->error()->rfind("No configuration project is set", 0), 0u) << *p->error();

    // The project is set again so that the check for a missing one passes and the address check is
    // reached; the key is carried over from `noProject`.
    ConfigSettings plain = noProject;
    plain.project = "demo";
    plain.baseUrl = "http://config.example.com/v1";
    auto insecure = provider(plain);
    load(*insecure);
    ASSERT_TRUE(insecure->error());
    EXPECT_NE(insecure->error()->find("must use HTTPS"), std::string::npos);

    // The first provider was pointed at this server, so a document request sent in spite of the
    // missing project would show up here by its path.
    for (const auto& request : server.seenRequests())
        EXPECT_EQ(request.find("/v1/"), std::string::npos) << "no document request expected";

    // A refused key and a dead service: the key appears in no error text either.
    ConfigSettings wrongKey = settings();
    wrongKey.apiKey = noProject.apiKey;
    ConfigSettings dead = wrongKey;
    dead.baseUrl = deadBaseUrl();
    // Both settings get past the local checks and fail at the request itself, where the address
    // with its "key=" part could slip into an error text.
    for (const auto& s : {wrongKey, dead}) {
        auto q = provider(s);
        load(*q);
        ASSERT_TRUE(q->error());
        EXPECT_EQ(q->error()->find(noProject.apiKey), std::string::npos) << *q->error();
        EXPECT_EQ(q->error()->find("key="), std::string::npos) << *q->error();
    }
}

TEST_F(ConfigProviderTest, CacheWriteFailureFallsBackToTheCopyThatCanBeRead) {
    // A store that cannot be opened: the write inside the guarded step fails, and so does the read.
    auto p = std::make_unique<ConfigProvider>(FirebaseConfigService(settings()), []() -> PreferencesStore& {
        throw OrvException("store unavailable");
    });
    await(p->load());
    // The error of the store is shown although the fetch succeeded: the record counts as fetched,
    // but it could not be kept for the next start.
    EXPECT_EQ(p->error(), "store unavailable");
    EXPECT_EQ(p->config(), served()); // the fetched record stays in force
}
