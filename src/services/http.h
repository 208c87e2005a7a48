#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QCoro/QCoroTask>

#include "core/errors.h"
#include "services/tls_trust.h"

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

struct HttpResponse {
    int status = 0;
    QByteArray contentType; // the Content-Type header as sent, empty when absent
    QByteArray body;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Takes a successful answer's body piece by piece as it arrives, with the address it finally came
// from (after redirects). What it throws ends the request and is rethrown by HttpClient::stream.
using HttpBodySink = std::function<void(const QUrl& finalUrl, std::string_view bytes)>;

// Limits on the size of an answer's body in bytes (after any Content-Encoding is undone).
namespace answer_limits {
inline constexpr qint64 megabyte = 1024 * 1024;
inline constexpr qint64 panelJsonDefault = 512 * megabyte; // a 200,000-item catalogue fits many times
inline constexpr qint64 configDocument = 4 * megabyte;
inline constexpr qint64 subtitleFile = 20 * megabyte;
} // namespace answer_limits

// "Answer too large (over N MB)": the body passed its limit, so the request was ended at once.
std::string answerTooLargeMessage(qint64 limitBytes);

// The server's certificate is not one the system trusts and no pin vouches for it. `fingerprint` is
// what the user may choose to trust; `changed` says a pin for this host and port exists and the
// certificate is another one (that is never offered for trust from the error).
class UntrustedCertificateException : public NetworkException {
public:
    UntrustedCertificateException(std::string message, TlsPeer peer, std::string fingerprint, bool changed)
        : NetworkException(std::move(message)), _peer(std::move(peer)), _fingerprint(std::move(fingerprint)),
          _changed(changed) {}
    const TlsPeer& peer() const { return _peer; }
    const std::string& fingerprint() const { return _fingerprint; }
    bool changed() const { return _changed; }

private:
    TlsPeer _peer;
    std::string _fingerprint;
    bool _changed;
};

// GET with a limit on the whole answer. Several requests may be in flight at once; close()
// ends those with a closed-connection failure and refuses new ones.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Throws TimeoutException when no complete answer arrives within `limit`, OrvException with
    // answerTooLargeMessage() when the body passes `maxBytes` (the client's own limit when not given),
    // UntrustedCertificateException when the server's certificate is refused, NetworkException when
    // the transport fails otherwise. Any HTTP status is an answer, not a failure.
    QCoro::Task<HttpResponse> get(QString url, std::chrono::milliseconds limit, HttpHeaders headers = {},
                                  std::optional<qint64> maxBytes = std::nullopt);
    // As get, but a 2xx answer's body goes to `sink` as it arrives instead of into the response
    // (whose body stays empty; another status's body is dropped). `idleLimit` bounds the time
    // without any bytes, not the whole answer. A body that ends before its announced length
    // throws NetworkException.
    QCoro::Task<HttpResponse> stream(QString url, std::chrono::milliseconds idleLimit, HttpBodySink sink,
                                     HttpHeaders headers = {}, std::optional<qint64> maxBytes = std::nullopt);
    void close();

    // The limit for requests that name none; panelJsonDefault until set.
    void setMaxAnswerBytes(qint64 bytes) { _maxBytes = bytes; }
    qint64 maxAnswerBytes() const { return _maxBytes; }
    // The pin of the source this client's requests are for (see applyTrustPolicy): accept exactly
    // the certificate with this SHA-256 fingerprint at this host and port, besides every certificate
    // the system's authorities vouch for.
    void setPinnedCertificate(TlsPeer peer, std::string fingerprint);

private:
    QCoro::Task<HttpResponse> fetch(QString url, std::chrono::milliseconds limit, HttpHeaders headers,
                                    std::optional<qint64> maxBytes, HttpBodySink sink);

    QNetworkAccessManager* _manager;
    qint64 _maxBytes = answer_limits::panelJsonDefault;
    std::optional<CertificatePin> _pin;
    QSet<QNetworkReply*> _inFlight;
    bool _closed = false;
};

// The body as UTF-8 text, decoded strictly by the Content-Type header: UTF-8 for application/json
// without a charset, the named charset when it is one the system knows, Latin-1 otherwise.
// Bytes that are not valid in that charset throw OrvException.
std::string decodeBody(const QByteArray& body, const QByteArray& contentType);
// True when decodeBody reads a body of this Content-Type as UTF-8, for callers that validate
// UTF-8 in place instead of copying the body.
bool isUtf8ContentType(const QByteArray& contentType);

// An address with its user information, query and path removed, fit for an error text.
QString redactedAddress(const QString& url);
