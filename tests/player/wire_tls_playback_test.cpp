// Real libmpv against an HTTPS stream server with a self-signed certificate: the player checks
// certificates, accepts exactly the one the user trusted for the panel's host and port, refuses it
// once it has changed, and its log never shows the credentials of a stream address.
#include "core/errors.h"
#include "player/mpv_video_player.h"
#include "services/http.h"
#include "services/tls_trust.h"
#include "services/xtream_api.h"
#include "support/await.h"
#include "support/certificate_fixture.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <mutex>

using namespace std::chrono_literals;

namespace {

const std::string kPassword = "Pw-s3cret-77";

QStringList& loggedMessages() {
    static QStringList messages;
    return messages;
}

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    loggedMessages().append(text);
}

class TrustedStreams : public CertificateFixture {
protected:
    static void SetUpTestSuite() {
        CertificateFixture::SetUpTestSuite();
        std::setlocale(LC_NUMERIC, "C");
        media = new QTemporaryDir;
        QProcess ffmpeg;
        ffmpeg.start(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"),
             QStringLiteral("3"), QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-f"),
             QStringLiteral("mpegts"), media->filePath(QStringLiteral("s.ts"))});
        ffmpeg.waitForFinished(60000);
        QFile file(media->filePath(QStringLiteral("s.ts")));
        if (file.open(QIODevice::ReadOnly))
            stream = new QByteArray(file.readAll());
    }
    static void TearDownTestSuite() {
        delete media;
        delete stream;
        CertificateFixture::TearDownTestSuite();
    }
    void SetUp() override {
        if (!stream || stream->isEmpty())
            GTEST_SKIP() << "ffmpeg made no test stream";
        CertificateFixture::SetUp();
    }

    // Opens the stream address with a real player; the failure text, or "" when it plays.
    std::string openStream() {
        return openStreamAt(server.baseUrl() + "/live/viewer/" + kPassword + "/1.ts");
    }
    static std::string openStreamAt(const std::string& url) {
        auto player = std::make_shared<MpvVideoPlayer>(url, RequestHeaders{{"User-Agent", "OrvPlayer/1.0"}},
                                                       MpvOptions("null", "null"));
        std::string failure;
        try {
            await(player->initialize());
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
        player->release();
        return failure;
    }

    void trustAtLogin(const TestCertificate& certificate) {
        XtreamServer record("Panel", server.baseUrl(), "viewer", kPassword);
        auto api = std::make_shared<XtreamApi>(
            record.withPinnedCertificate(certificateFingerprint(certificate.certificate)));
        api->setTimeLimits(10s, 10s);
        await(api->login());
    }

    bool streamRequested() const {
        for (const QByteArray& target : server.targets())
            if (target.startsWith("/live/"))
                return true;
        return false;
    }

    static inline QTemporaryDir* media = nullptr;
    static inline QByteArray* stream = nullptr;
    TlsTestServer server{*first, [](const QByteArray& target) {
                             if (target.startsWith("/player_api.php"))
                                 return TlsTestServer::Reply{200, "application/json",
                                                             R"({"user_info":{"status":"Active","auth":1}})"};
                             return TlsTestServer::Reply{200, "video/mp2t", *stream};
                         }};
};

} // namespace

TEST_F(TrustedStreams, RefusedUntilTrustedThenPlaysAndRefusedAgainWhenChanged) {
    // Untrusted: the player never sends its request (which carries the credentials), and says why.
    EXPECT_EQ(openStream(), "Exception: The stream's certificate could not be verified");
    EXPECT_FALSE(streamRequested());

    // The panel client checked the pinned certificate at login: the player accepts that one.
    trustAtLogin(*first);
    EXPECT_EQ(openStream(), "");
    EXPECT_TRUE(streamRequested());

    // Another certificate at the same host and port is refused by both.
    server.setCertificate(*second);
    const qsizetype before = server.targets().size();
    EXPECT_NE(openStream(), "");
    EXPECT_THROW(trustAtLogin(*first), UntrustedCertificateException);
    EXPECT_EQ(server.targets().size(), before);
}

TEST_F(TrustedStreams, ThePinnedCertificateCountsForThePanelsHostAndPortOnly) {
    // Another port of the same host with the same certificate: a stream there, directly or through
    // a redirect from the panel, is checked against the system's authorities alone.
    TlsTestServer other(*first, [](const QByteArray&) {
        return TlsTestServer::Reply{200, "video/mp2t", *stream};
    });
    TlsTestServer redirecting(*first, [&other](const QByteArray& target) {
        if (target.startsWith("/player_api.php"))
            return TlsTestServer::Reply{200, "application/json",
                                        R"({"user_info":{"status":"Active","auth":1}})"};
        return TlsTestServer::Reply{
            302, "text/plain", {}, QByteArray::fromStdString(other.baseUrl() + "/1.ts")};
    });
    XtreamServer record("Panel", redirecting.baseUrl(), "viewer", kPassword);
    auto api =
        std::make_shared<XtreamApi>(record.withPinnedCertificate(certificateFingerprint(first->certificate)));
    api->setTimeLimits(10s, 10s);
    await(api->login());

    EXPECT_NE(openStreamAt(other.baseUrl() + "/1.ts"), "");
    EXPECT_NE(openStreamAt(redirecting.baseUrl() + "/live/viewer/" + kPassword + "/1.ts"), "");
    EXPECT_TRUE(other.targets().isEmpty()) << "the other port got a request";

    // Switching from a pinned stream to another address leaves no trust behind either.
    auto player = std::make_shared<MpvVideoPlayer>(server.baseUrl() + "/live/viewer/" + kPassword + "/1.ts",
                                                   RequestHeaders{}, MpvOptions("null", "null"));
    trustAtLogin(*first);
    await(player->initialize());
    EXPECT_THROW(await(player->load(other.baseUrl() + "/2.ts")), OrvException);
    player->release();
    EXPECT_TRUE(other.targets().isEmpty());
}

TEST_F(TrustedStreams, DebugLogShowsNoStreamCredentials) {
    QLoggingCategory::setFilterRules(QStringLiteral("orv.player.mpv.debug=true"));
    loggedMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    trustAtLogin(*first);
    const std::string failure = openStream();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(failure, "");
    ASSERT_FALSE(loggedMessages().isEmpty());
    bool namesTheServer = false;
    for (const QString& message : loggedMessages()) {
        EXPECT_FALSE(message.contains(QString::fromStdString(kPassword))) << message.toStdString();
        namesTheServer = namesTheServer || message.contains(QStringLiteral("https://127.0.0.1:"));
    }
    EXPECT_TRUE(namesTheServer) << "the log still says which server was opened";
}
