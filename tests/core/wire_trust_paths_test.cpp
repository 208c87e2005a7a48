// Every request path toward a source against a panel with a self-signed certificate that the user
// pinned: each one succeeds with the pinned certificate and is refused once the certificate has
// changed. The source in use is represented by its panel client; nothing depends
// on an earlier handshake of another path. (The window's pictures, which need the window's engine,
// are the desktop tests' Pictures cases.)
#include "player/subtitles.h"
#include "providers/guide_provider.h"
#include "services/http.h"
#include "services/panel_source.h"
#include "services/tls_trust.h"
#include "services/xtream_api.h"
#include "support/await.h"
#include "support/certificate_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QByteArray kLogin =
    R"({"user_info":{"username":"viewer","status":"Active","auth":1},"server_info":{"url":"127.0.0.1"}})";
const QByteArray kGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="one"><display-name>One</display-name></channel>
<programme start="20300101000000 +0000" stop="20300101010000 +0000" channel="one"><title>News</title></programme>
</tv>)";
const QByteArray kSubtitles = "1\r\n00:00:01,000 --> 00:00:02,000\r\nHello\r\n";

TlsTestServer::Reply answer(const QByteArray& target) {
    if (target.startsWith("/xmltv.php"))
        return {200, "application/xml", kGuide};
    if (target.startsWith("/subtitles/"))
        return {200, "text/plain; charset=utf-8", kSubtitles};
    return {200, "application/json", kLogin};
}

class TrustPaths : public CertificateFixture {
protected:
    // The client of the source in use: the panel, with the first certificate pinned.
    std::shared_ptr<XtreamApi> source() const {
        XtreamServer record("Panel", panel.baseUrl(), "viewer", "pw");
        auto api = std::make_shared<XtreamApi>(
            record.withPinnedCertificate(certificateFingerprint(first->certificate)));
        api->setTimeLimits(10s, 10s);
        return api;
    }

    TlsTestServer panel{*first, answer};
    QTemporaryDir dir;
};

// One request path: "" when the request succeeded, otherwise why it failed.
struct RequestPath {
    const char* name;
    std::function<std::string(const std::shared_ptr<XtreamApi>& api, const QString& dir)> request;
};

std::string failureOf(const std::function<void()>& request) {
    try {
        request();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

const RequestPath paths[] = {
    {"panel API", [](const std::shared_ptr<XtreamApi>& api,
                     const QString&) { return failureOf([&] { await(api->login()); }); }},
    {"full guide",
     [](const std::shared_ptr<XtreamApi>& api, const QString& dir) {
         GuideProvider guide(dir + QStringLiteral("/guide.sqlite"));
         await(guide.sync(std::make_shared<PanelSource>(api)));
         if (!guide.lastError().isEmpty())
             return guide.lastError().toStdString();
         return guide.programmeCount() == 1 ? std::string() : std::string("no programme stored");
     }},
    {"subtitle file",
     [](const std::shared_ptr<XtreamApi>& api, const QString&) {
         // The player's downloads use a client of their own, without a pin.
         HttpClient http;
         const std::string url = api->server().url() + "/subtitles/1.srt";
         return failureOf([&] {
             if (await(downloadSubtitleCues(http, url)).size() != 1)
                 throw std::runtime_error("no cue read");
         });
     }},
};

} // namespace

TEST_F(TrustPaths, EveryPathAcceptsThePinnedCertificateAndRefusesAChangedOne) {
    for (const RequestPath& path : paths) {
        SCOPED_TRACE(path.name);
        trusted_certificates::clear();
        panel.setCertificate(*first);
        QTemporaryDir work;
        EXPECT_EQ(path.request(source(), work.path()), "");

        panel.setCertificate(*second);
        const qsizetype before = panel.targets().size();
        EXPECT_NE(path.request(source(), work.path()), "");
        EXPECT_EQ(panel.targets().size(), before) << "nothing was sent to the changed certificate";
    }
}

TEST_F(TrustPaths, APinCountsForItsOwnHostAndPortOnly) {
    // The same certificate at another port of the host: not the panel the user trusted, whichever
    // path asks (the panel client's own pin, the source's pin for the other paths).
    TlsTestServer other(*first, answer);
    const auto api = source();
    const std::string elsewhere = other.baseUrl();
    HttpClient http;
    EXPECT_THROW(await(http.get(QString::fromStdString(elsewhere + "/subtitles/1.srt"), 10s)),
                 UntrustedCertificateException);
    XtreamServer moved("Panel", elsewhere, "viewer", "pw");
    QTemporaryDir work;
    GuideProvider guide(work.filePath(QStringLiteral("guide.sqlite")));
    auto elsewhereApi = std::make_shared<XtreamApi>(moved);
    await(guide.sync(std::make_shared<PanelSource>(elsewhereApi)));
    EXPECT_FALSE(guide.lastError().isEmpty());
    EXPECT_TRUE(other.targets().isEmpty());
}
