// A panel on HTTPS with a self-signed certificate: refused until the user trusts exactly that
// certificate for that host and port, then accepted, and refused again once the certificate changes.
#include "core/errors.h"
#include "services/http.h"
#include "services/tls_trust.h"
#include "services/xtream_api.h"
#include "support/await.h"
#include "support/certificate_fixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs a local TLS server with a self-signed certificate and checks when clients accept it. A
// login with a matching pin also registers the certificate in trusted_certificates, where the
// player's CA file and clients without a pin find it. Tests swap the server's certificate or use a
// second port to show that trust covers one certificate at one host and port. The last test covers
// the spelling of fingerprints alone.
const QByteArray activeLogin =
    R"({"user_info":{"username":"viewer","status":"Active","auth":1},"server_info":{"url":"127.0.0.1"}})";

class SelfSignedPanel : public CertificateFixture {
protected:
    // Port 0 stands for the fixture's own panel. Without a pin the record is left as it was built,
    // so the certificate has to be refused unless it was accepted earlier.
    std::shared_ptr<XtreamApi> client(std::optional<std::string> pin = std::nullopt, int port = 0) const {
        const std::string base = "https://127.0.0.1:" + std::to_string(port ? port : panel.port());
        XtreamServer record("Panel", base, "viewer", "pw");
        if (pin)
            record = record.withPinnedCertificate(*pin);
        auto api = std::make_shared<XtreamApi>(record);
        api->setTimeLimits(10s, 10s);
        return api;
    }

    // The refusal a login ends with; fails the test when the login succeeds.
    UntrustedCertificateException refusal(const std::shared_ptr<XtreamApi>& api) const {
        try {
            await(api->login());
        } catch (const UntrustedCertificateException& e) {
            return e;
        }
        // Reached only when the login succeeds. Other exceptions pass through the handler above
        // and fail the test with their own text.
        throw std::runtime_error("the login was not refused for its certificate");
    }

    static std::string fingerprintOf(const TestCertificate* c) {
        return certificateFingerprint(c->certificate);
    }

    // Starts with the first certificate and gives the same login answer to every request, so tests
    // differ only in what the client trusts.
    TlsTestServer panel{*first, [](const QByteArray&) {
                            return TlsTestServer::Reply{200, "application/json", activeLogin};
                        }};
};

} // namespace

TEST_F(SelfSignedPanel, RefusedByDefaultWithTheFingerprintToTrust) {
    const auto refused = refusal(client());
    // No pin was set, so there is nothing the certificate could have changed from.
    EXPECT_FALSE(refused.changed());
    EXPECT_EQ(refused.fingerprint(), fingerprintOf(first));
    EXPECT_EQ(refused.peer(), (TlsPeer{"127.0.0.1", panel.port()}));
    EXPECT_FALSE(refused.message().empty());
    // "pw" is the password in the record, and it must not show up in the error text.
    EXPECT_EQ(errorText(refused).find("pw"), std::string::npos);
    EXPECT_TRUE(panel.targets().isEmpty()) << "nothing was sent before the certificate was accepted";
    EXPECT_FALSE(trusted_certificates::caFileFor(refused.peer()));
}

TEST_F(SelfSignedPanel, AcceptedOnceTrustedAndHandedToThePlayer) {
    // Any usual spelling of the fingerprint is the same pin.
    std::string lower = fingerprintOf(first);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& pin : {fingerprintOf(first), lower}) {
        // Clears what the previous pass registered, so the lower-case pin has to produce its own
        // CA file.
        trusted_certificates::clear();
        const LoginResult result = await(client(pin)->login());
        EXPECT_EQ(result.userInfo.status(), "Active");
        const auto caFile = trusted_certificates::caFileFor(TlsPeer{"127.0.0.1", panel.port()});
        ASSERT_TRUE(caFile);
        QFile file(*caFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Trimming drops the final line break, so the comparison does not depend on how the file
        // ends.
        EXPECT_TRUE(file.readAll().contains(first->certificate.toPem().trimmed()));
        EXPECT_FALSE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther));
    }
}

TEST_F(SelfSignedPanel, ThePlayersDownloadsAcceptWhatThePanelClientAccepted) {
    HttpClient subtitles; // no pin of its own
    const QString file = QString::fromStdString(panel.baseUrl() + "/subtitles/1.srt");
    EXPECT_THROW(await(subtitles.get(file, 10s)), UntrustedCertificateException);
    // The login happens in another client, yet the same subtitle request succeeds afterwards,
    // because the accepted certificate is shared between them.
    await(client(fingerprintOf(first))->login());
    EXPECT_EQ(await(subtitles.get(file, 10s)).status, 200);
    // Host and port stay the same, so the next refusal can only come from the different
    // certificate.
    panel.setCertificate(*second);
    EXPECT_THROW(await(subtitles.get(file, 10s)), UntrustedCertificateException);
}

TEST_F(SelfSignedPanel, ChangedCertificateIsRefusedAndSaysSo) {
    // This login registers the first certificate, so the CA file checked at the end exists before
    // the change.
    await(client(fingerprintOf(first))->login());
    panel.setCertificate(*second);
    const auto refused = refusal(client(fingerprintOf(first)));
    EXPECT_TRUE(refused.changed());
    EXPECT_EQ(refused.fingerprint(), fingerprintOf(second));
    EXPECT_NE(refused.message().find("has changed"), std::string::npos) << refused.message();
    // The player keeps only the certificate that was checked, never the new one.
    const auto caFile = trusted_certificates::caFileFor(TlsPeer{"127.0.0.1", panel.port()});
    ASSERT_TRUE(caFile);
    QFile file(*caFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(second->certificate.toPem().trimmed()));
}

TEST_F(SelfSignedPanel, APinCountsForItsOwnHostAndPortOnly) {
    // The same certificate at another port of the same host is not the panel the user trusted.
    TlsTestServer other(*first, [](const QByteArray&) {
        return TlsTestServer::Reply{200, "application/json", activeLogin};
    });
    HttpClient http;
    http.setPinnedCertificate(TlsPeer{"127.0.0.1", panel.port()}, fingerprintOf(first));
    EXPECT_THROW(await(http.get(QString::fromStdString(other.baseUrl() + "/x"), 10s)),
                 UntrustedCertificateException);
    // The same client succeeds at the pinned port, which shows that the refusal above came from
    // the port and not from the certificate.
    const HttpResponse ok = await(http.get(QString::fromStdString(panel.baseUrl() + "/x"), 10s));
    EXPECT_EQ(ok.status, 200);
}

TEST(Fingerprints, UsualSpellingsNormaliseAndOthersAreRejected) {
    const std::string hex(64, 'a');
    std::string expected;
    // Builds the normal form: 32 upper-case pairs joined by 31 colons, from 64 hexadecimal digits.
    for (int i = 0; i < 32; ++i)
        expected += std::string(i ? ":" : "") + "AA";
    EXPECT_EQ(normalizedFingerprint(hex), expected);
    EXPECT_EQ(normalizedFingerprint(expected), expected);
    // Covers no digits, one byte too few, a letter outside the hexadecimal range and one byte too
    // many. Each gives an empty text and no exception.
    for (const std::string bad :
         {std::string(), std::string(62, 'a'), std::string(64, 'g'), std::string(66, 'a')})
        EXPECT_EQ(normalizedFingerprint(bad), "") << bad;
}
