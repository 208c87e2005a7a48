// Trusting a self-signed panel from the login error, through the connection holder and a real
// store: the trust is saved with the server, used again on reconnect, and a changed certificate is
// refused without offering trust again.
#include "core/errors.h"
#include "providers/server_provider.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "services/tls_trust.h"
#include "services/xtream_api.h"
#include "support/await.h"
#include "support/store_files.h"
#include "support/tls_server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class TrustFromLogin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        first = new TestCertificate(makeSelfSignedCertificate());
        second = new TestCertificate(makeSelfSignedCertificate());
    }
    static void TearDownTestSuite() {
        delete first;
        delete second;
    }
    void SetUp() override {
        trusted_certificates::clear();
        holder.setApiFactory([](const XtreamServer& server) {
            auto api = std::make_shared<XtreamApi>(server);
            api->setTimeLimits(10s, 10s);
            return api;
        });
    }
    std::vector<XtreamServer> saved() { return await(storage.getSavedServers()); }

    static inline TestCertificate* first = nullptr;
    static inline TestCertificate* second = nullptr;
    // server_info announces a plain-HTTP stream address for an HTTPS panel.
    TlsTestServer panel{*first, [](const QByteArray&) {
                            return TlsTestServer::Reply{
                                200, "application/json",
                                R"({"user_info":{"status":"Active","auth":1},)"
                                R"("server_info":{"url":"127.0.0.1","port":"80","server_protocol":"http"}})"};
                        }};
    QTemporaryDir dir;
    StoreThread thread{storeFilesIn(dir.path())};
    StorageService storage{thread};
    ServerProvider holder{storage};
};

} // namespace

TEST_F(TrustFromLogin, TrustedOnceSavedWithTheServerAndRefusedWhenChanged) {
    const std::string fingerprint = certificateFingerprint(first->certificate);
    EXPECT_FALSE(await(holder.connect(panel.baseUrl(), "viewer", "pw", std::string("Home"))));
    EXPECT_FALSE(holder.isConnected());
    ASSERT_TRUE(holder.error());
    EXPECT_EQ(holder.property("untrustedCertificate").toString().toStdString(), fingerprint);

    EXPECT_TRUE(await(holder.connectTrusting(fingerprint)));
    EXPECT_TRUE(holder.isConnected());
    EXPECT_FALSE(holder.error());
    EXPECT_EQ(holder.property("untrustedCertificate").toString(), QString());
    // The panel is on HTTPS: its plain-HTTP stream address is not followed.
    EXPECT_FALSE(holder.server()->streamBaseUrl());
    EXPECT_EQ(holder.api()->liveUrl(1, "ts").rfind(panel.baseUrl(), 0), 0u);
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved().front().pinnedCertificate(), fingerprint);
    EXPECT_EQ(saved().front().name(), "Home - viewer");

    // A saved server carries its trust into the next connect.
    holder.disconnect();
    EXPECT_TRUE(await(holder.reconnect(saved().front())));

    holder.disconnect();
    panel.setCertificate(*second);
    EXPECT_FALSE(await(holder.reconnect(saved().front())));
    ASSERT_TRUE(holder.error());
    EXPECT_NE(holder.error()->find("has changed"), std::string::npos) << *holder.error();
    EXPECT_EQ(holder.error()->find("Exception: "), std::string::npos);
    EXPECT_EQ(holder.property("untrustedCertificate").toString(), QString());
    EXPECT_EQ(saved().front().pinnedCertificate(), fingerprint);
}
