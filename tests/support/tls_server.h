#pragma once

// An HTTPS server on 127.0.0.1 for tests, with a self-signed certificate made at test time by
// `openssl req`. It runs on the test's own event loop (the tests await on it), answers each request
// through a handler and closes the connection after the answer. Its certificate can be replaced
// while it runs, to stand for a panel whose certificate changed.
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

// A fresh self-signed certificate for 127.0.0.1 (in its subject alternative names, so a client that
// is told to trust it also finds the host name right).
inline TestCertificate makeSelfSignedCertificate() {
    QTemporaryDir dir;
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl req failed: " + openssl.readAllStandardError().toStdString());
    QFile cert(certPath), key(keyPath);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        throw std::runtime_error("openssl req wrote no certificate");
    TestCertificate made{QSslCertificate(cert.readAll(), QSsl::Pem),
                         QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem)};
    if (made.certificate.isNull() || made.key.isNull())
        throw std::runtime_error("the certificate made by openssl could not be read");
    return made;
}

class TlsTestServer {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QByteArray location = {}; // sent as a Location header when set (a redirect)
    };
    // Gets the request target as sent (path and query, still percent-encoded).
    using Handler = std::function<Reply(const QByteArray& target)>;

    TlsTestServer(const TestCertificate& certificate, Handler handler) : _handler(std::move(handler)) {
        setCertificate(certificate);
        QObject::connect(&_server, &QTcpServer::pendingConnectionAvailable, &_server, [this] { accept(); });
        if (!_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the test HTTPS server could not listen");
    }

    // New connections present this certificate from now on.
    void setCertificate(const TestCertificate& certificate) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate.certificate);
        config.setPrivateKey(certificate.key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        _server.setSslConfiguration(config);
    }

    quint16 port() const { return _server.serverPort(); }
    std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port()); }
    const QList<QByteArray>& targets() const { return _targets; }

private:
    void accept() {
        while (_server.hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(_server.nextPendingConnection());
            if (!socket)
                continue;
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] { read(socket); });
            // The request may have come with the end of the handshake, before anyone listened.
            if (socket->bytesAvailable() > 0)
                read(socket);
        }
    }

    void read(QSslSocket* socket) {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        _buffers.erase(socket);
        const QByteArray target = requestLine.size() >= 2 ? requestLine[1] : QByteArray("/");
        _targets.append(target);
        const Reply reply = _handler(target);
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) +
                            " Answer\r\nContent-Type: " + reply.contentType +
                            (reply.location.isEmpty() ? QByteArray() : "\r\nLocation: " + reply.location) +
                            "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QSslServer _server;
    Handler _handler;
    std::map<QSslSocket*, QByteArray> _buffers;
    QList<QByteArray> _targets;
};
