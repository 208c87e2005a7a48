// The window's pictures as the application's engine loads them: one address rule (http and https
// only) for every Image, and the trust policy of requests toward a source for pictures served by a
// pinned self-signed panel.
#include "app_setup.h"
#include "support/run_until.h"

#include "services/tls_trust.h"
#include "services/xtream_api.h"
#include "support/certificate_fixture.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>

#include <httplib.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

QByteArray pngPicture() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Image.status
enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };

// An engine set up as the application's (picture cache, trust, address rule) with one Image whose
// component lives in `pageDir` (where relative addresses point).
class PictureWindow {
public:
    explicit PictureWindow(const QString& pageDir) {
        installImageDiskCache(_engine, _cache.path());
        QQmlComponent component(&_engine);
        component.setData("import QtQuick\nImage { asynchronous: true }\n",
                          QUrl::fromLocalFile(pageDir + QStringLiteral("/Page.qml")));
        _image.reset(component.create());
        if (!_image)
            throw std::runtime_error(component.errorString().toStdString());
    }

    // The status the Image settles on for `source`.
    int show(const QString& source) {
        _image->setProperty("source", source);
        runUntil([&] { return _image->property("status").toInt() != Loading; }, 30000);
        return _image->property("status").toInt();
    }

private:
    QTemporaryDir _cache;
    QQmlEngine _engine;
    std::unique_ptr<QObject> _image;
};

class Pictures : public CertificateFixture {
protected:
    void SetUp() override {
        CertificateFixture::SetUp();
        QFile local(pages.filePath(QStringLiteral("logo.png")));
        ASSERT_TRUE(local.open(QIODevice::WriteOnly));
        local.write(picture);
    }

    const QByteArray picture = pngPicture();
    QTemporaryDir pages;
    TlsTestServer panel{*first, [this](const QByteArray&) {
                            return TlsTestServer::Reply{200, "image/png", picture};
                        }};
};

} // namespace

TEST_F(Pictures, ComeFromHttpAndHttpsOnly) {
    // A plain HTTP server for the http row.
    httplib::Server http;
    http.Get("/logo.png", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(picture.toStdString(), "image/png");
    });
    const int httpPort = http.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { http.listen_after_bind(); });
    // The https row is the pinned panel's own picture.
    XtreamServer record("Panel", panel.baseUrl(), "viewer", "pw");
    const XtreamApi api(record.withPinnedCertificate(certificateFingerprint(first->certificate)));

    const QString local = pages.filePath(QStringLiteral("logo.png"));
    struct Case {
        QString source;
        bool shown;
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/logo.png").arg(httpPort), true},
        {QString::fromStdString(panel.baseUrl()) + QStringLiteral("/logo.png"), true},
        {QUrl::fromLocalFile(local).toString(), false}, // a local file: never read
        {QStringLiteral("logo.png"), false},            // relative: the page's folder
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.toBase64()), false},
        {QStringLiteral("qrc:/qt/qml/Orv/icons/orv-player.png"), true}, // the application's own
        {QStringLiteral("qrc:/elsewhere/logo.png"), false},
        {QStringLiteral("ftp://127.0.0.1:%1/logo.png").arg(httpPort), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        PictureWindow window(pages.path());
        const int status = window.show(c.source);
        EXPECT_EQ(status == Ready, c.shown) << c.source.left(80).toStdString() << " status " << status;
    }
    http.stop();
    serving.join();

    // The rule itself, for the addresses the desktop's media controls may publish as well.
    EXPECT_TRUE(isPictureAddress(QUrl(QStringLiteral("https://cdn.example/p.jpg"))));
    EXPECT_TRUE(isPictureAddress(QUrl(QStringLiteral("HTTP://cdn.example/p.jpg"))));
    for (const char* refused :
         {"file:///etc/passwd", "qrc:/qt/qml/Orv/icons/orv-player.png", "data:,x", "ftp://cdn.example/p.jpg",
          "//cdn.example/p.jpg", "p.jpg", "", "http:///p.jpg"})
        EXPECT_FALSE(isPictureAddress(QUrl(QString::fromLatin1(refused)))) << refused;
}

TEST_F(Pictures, OfAPinnedPanelAreTrustedAsItsOtherRequests) {
    const QString address = QString::fromStdString(panel.baseUrl()) + QStringLiteral("/logo.png");
    {
        // No source in use pins this certificate: refused.
        PictureWindow window(pages.path());
        EXPECT_EQ(window.show(address), Error);
    }
    XtreamServer record("Panel", panel.baseUrl(), "viewer", "pw");
    const XtreamApi api(record.withPinnedCertificate(certificateFingerprint(first->certificate)));
    {
        PictureWindow window(pages.path());
        EXPECT_EQ(window.show(address), Ready);
    }
    // The same certificate at another port of the host is not the panel the user trusted.
    TlsTestServer other(*first, [this](const QByteArray&) {
        return TlsTestServer::Reply{200, "image/png", picture};
    });
    {
        PictureWindow window(pages.path());
        EXPECT_EQ(window.show(QString::fromStdString(other.baseUrl()) + QStringLiteral("/logo.png")), Error);
    }
    // A changed certificate is refused.
    panel.setCertificate(*second);
    {
        PictureWindow window(pages.path());
        EXPECT_EQ(window.show(address + QStringLiteral("?again")), Error);
    }
}
