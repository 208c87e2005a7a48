// Trusting a self-signed panel from the login error, through the connection holder and a real
// store: the trust is saved with the server, used again on reconnect, and a changed certificate is
// refused without offering trust again.
#include "core/errors.h"
#include "providers/saved_servers.h"
#include "providers/server_provider.h"
#include "services/panel_source.h"
#include "services/preferences_store.h"
#include "services/secret_vault.h"
#include "services/storage_service.h"
#include "services/tls_trust.h"
#include "services/xtream_api.h"
#include "support/await.h"
#include "support/certificate_fixture.h"
#include "support/store_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class TrustFromLogin : public CertificateFixture {
protected:
    void SetUp() override {
        CertificateFixture::SetUp();
        holder.setSourceFactory([](const SavedSource& saved) {
            auto api = std::make_shared<XtreamApi>(saved.panelRecord());
            api->setTimeLimits(10s, 10s);
            return std::make_shared<PanelSource>(api);
        });
    }
    std::vector<XtreamServer> saved() { return await(storage.getSavedServers()); }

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
    EXPECT_FALSE(holder.server()->panelRecord().streamBaseUrl());
    EXPECT_EQ(holder.source()->liveAddress(1, "ts").rfind(panel.baseUrl(), 0), 0u);
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved().front().pinnedCertificate(), fingerprint);
    EXPECT_EQ(saved().front().name(), "Home - viewer");

    // A saved server carries its trust into the next connect.
    holder.disconnect();
    EXPECT_TRUE(await(holder.reconnect(SavedSource(saved().front()))));

    holder.disconnect();
    panel.setCertificate(*second);
    EXPECT_FALSE(await(holder.reconnect(SavedSource(saved().front()))));
    ASSERT_TRUE(holder.error());
    EXPECT_NE(holder.error()->find("has changed"), std::string::npos) << *holder.error();
    EXPECT_EQ(holder.error()->find("Exception: "), std::string::npos);
    EXPECT_EQ(holder.property("untrustedCertificate").toString(), QString());
    EXPECT_EQ(saved().front().pinnedCertificate(), fingerprint);
}

// A saved server whose password this machine can no longer open is unlocked by typing it again:
// the entry keeps its trusted certificate, so a panel that changed its certificate is refused
// rather than offered for trust, and the trusted one connects without asking.
TEST_F(TrustFromLogin, AnUnlockedEntryKeepsItsTrustedCertificate) {
    const std::string fingerprint = certificateFingerprint(first->certificate);
    const std::string sealedElsewhere =
        SecretVault(dir.filePath(QStringLiteral("lost.key")), {.useKeyring = false}).seal("pw");
    PreferencesStore store(dir.filePath(QStringLiteral("preferences.sqlite")));
    store.setStringList(StorageService::savedServersKey,
                        {R"({"name":"Home - viewer","url":")" + panel.baseUrl() +
                         R"(","username":"viewer","password":")" + sealedElsewhere +
                         R"(","streamBaseUrl":null,"lastUsed":null,"certificateSha256":")" + fingerprint +
                         "\"}"});
    std::optional<QCoro::Task<bool>> running;
    SavedServers list([&](const SavedSource& entry) { running.emplace(holder.reconnect(entry)); }, thread);
    await(list.load());
    ASSERT_EQ(list.count(), 1);
    ASSERT_TRUE(list.data(list.index(0), SavedServers::lockedRole).toBool());
    const QString id = list.data(list.index(0), SavedServers::idRole).toString();

    panel.setCertificate(*second);
    list.unlock(id, QStringLiteral("pw"));
    ASSERT_TRUE(running);
    EXPECT_FALSE(await(std::move(*running)));
    ASSERT_TRUE(holder.error());
    EXPECT_NE(holder.error()->find("has changed"), std::string::npos) << *holder.error();
    EXPECT_EQ(holder.property("untrustedCertificate").toString(), QString());

    panel.setCertificate(*first);
    running.reset();
    list.unlock(id, QStringLiteral("pw"));
    ASSERT_TRUE(running);
    EXPECT_TRUE(await(std::move(*running)));
    EXPECT_EQ(holder.server()->name(), "Home - viewer");
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved().front().pinnedCertificate(), fingerprint);
    EXPECT_EQ(saved().front().password(), "pw");
}
