#include "services/http.h"

#include "core/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <exception>
#include <iconv.h>
#include <memory>
#include <simdjson.h>

HttpClient::HttpClient(QObject* parent) : QObject(parent), _manager(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() {
    close();
}

void HttpClient::close() {
    _closed = true;
    const auto replies = _inFlight;
    for (auto* reply : replies)
        reply->abort();
}

QString redactedAddress(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("(address)");
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

// Qt's error texts may quote the whole address, credentials included; keep only its host part.
static std::string safeErrorText(QNetworkReply* reply, const QString& url) {
    QString text = reply->errorString();
    const QString safe = redactedAddress(url);
    for (const QString& form : {url, reply->url().toString(), QString::fromUtf8(reply->url().toEncoded())})
        if (!form.isEmpty())
            text.replace(form, safe);
    return text.toStdString();
}

std::string answerTooLargeMessage(qint64 limitBytes) {
    const qint64 mb = answer_limits::megabyte;
    const std::string amount = limitBytes % mb == 0
                                   ? std::to_string(limitBytes / mb)
                                   : QString::number(double(limitBytes) / double(mb), 'f', 1).toStdString();
    return "Answer too large (over " + amount + " MB)";
}

void HttpClient::setPinnedCertificate(TlsPeer peer, std::string fingerprint) {
    _pin = CertificatePin{std::move(peer), normalizedFingerprint(fingerprint)};
}

namespace {

// What one request learnt while it ran, shared by its signal handlers and the coroutine.
struct RequestState {
    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    qint64 streamed = 0;            // bytes handed to a sink
    std::exception_ptr sinkFailure; // what the sink threw
};

} // namespace

QCoro::Task<HttpResponse> HttpClient::get(QString url, std::chrono::milliseconds limit, HttpHeaders headers,
                                          std::optional<qint64> maxBytes) {
    return fetch(std::move(url), limit, std::move(headers), maxBytes, {});
}

QCoro::Task<HttpResponse> HttpClient::stream(QString url, std::chrono::milliseconds idleLimit,
                                             HttpBodySink sink, HttpHeaders headers,
                                             std::optional<qint64> maxBytes) {
    return fetch(std::move(url), idleLimit, std::move(headers), maxBytes, std::move(sink));
}

QCoro::Task<HttpResponse> HttpClient::fetch(QString url, std::chrono::milliseconds limit, HttpHeaders headers,
                                            std::optional<qint64> maxBytes, HttpBodySink sink) {
    if (_closed)
        throw NetworkException("Connection closed: the client is no longer in use");
    const qint64 byteLimit = maxBytes.value_or(_maxBytes);

    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // Qt's own guard against compressed answers judges by the ratio, which a large but honest
    // catalogue can pass; the byte limit below bounds what an answer may unpack to instead.
    request.setDecompressedSafetyCheckThreshold(-1);
    QNetworkReply* reply = _manager->get(request);
    _inFlight.insert(reply);
    auto state = std::make_shared<RequestState>();

    // The body is taken as it arrives, in pieces of at most a megabyte, straight into room reserved
    // from the announced length. Read in one piece at the end, a catalogue answer of tens of
    // megabytes would hold the UI thread for one long copy (and the page faults of a fresh buffer).
    // An answer that passes its limit, announced or as it arrives, ends the request at once.
    constexpr qint64 pieceSize = 1024 * 1024;
    reply->setReadBufferSize(pieceSize);
    const bool streaming = bool(sink);
    QTimer timer;
    // A streamed answer goes to the sink piece by piece (a 2xx one; another status's body is
    // dropped) and its limit is on the time without bytes.
    auto pass = [reply, state, byteLimit, sink, &timer] {
        if (state->tooLarge || state->sinkFailure)
            return;
        timer.start();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool wanted = status >= 200 && status < 300;
        char piece[64 * 1024];
        qint64 got = 0;
        while ((got = reply->read(piece, sizeof piece)) > 0) {
            if (!wanted)
                continue;
            state->streamed += got;
            if (state->streamed > byteLimit) {
                state->tooLarge = true;
                reply->abort();
                return;
            }
            try {
                sink(reply->url(), std::string_view(piece, std::size_t(got)));
            } catch (...) {
                state->sinkFailure = std::current_exception();
                // Aborting from inside the reply's own signal upsets it: the abort waits for the loop.
                QMetaObject::invokeMethod(
                    reply,
                    [reply] {
                        if (!reply->isFinished())
                            reply->abort();
                    },
                    Qt::QueuedConnection);
                return;
            }
        }
    };
    auto takeAvailable = [reply, state, byteLimit, streaming, pass] {
        if (streaming) {
            pass();
            return;
        }
        QByteArray& body = state->body;
        if (state->tooLarge)
            return;
        if (body.isEmpty()) {
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // Without a Content-Encoding the announced length is the body's own.
            if (announced > byteLimit && !reply->hasRawHeader("Content-Encoding")) {
                state->tooLarge = true;
                reply->abort();
                return;
            }
            // A length is only a claim: never reserve more than a large catalogue needs.
            constexpr qint64 reserveCap = 128LL * 1024 * 1024;
            if (announced > 0)
                body.reserve(qsizetype(std::min({announced, reserveCap, byteLimit})));
        }
        while (const qint64 available = reply->bytesAvailable()) {
            if (body.size() + available > byteLimit) {
                state->tooLarge = true;
                reply->abort();
                return;
            }
            const qsizetype at = body.size();
            body.resize(at + qsizetype(available));
            const qint64 got = reply->read(body.data() + at, available);
            body.resize(at + qsizetype(std::max<qint64>(got, 0)));
            if (got <= 0)
                break;
        }
    };
    const auto take = QObject::connect(reply, &QIODevice::readyRead, reply, takeAvailable);
    auto refusal = std::make_shared<TlsRefusal>();
    applyTrustPolicy(reply, _pin, refusal);

    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        reply->abort();
    });
    timer.start(limit);

    co_await qCoro(reply).waitForFinished();
    QObject::disconnect(take);
    timer.stop();
    _inFlight.remove(reply);
    reply->deleteLater();

    if (state->sinkFailure)
        std::rethrow_exception(state->sinkFailure);
    if (state->tooLarge)
        throw OrvException(answerTooLargeMessage(byteLimit));
    if (state->timedOut) {
        const auto ms = limit.count();
        throw TimeoutException("Request timed out after " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s"
                                                                            : std::to_string(ms) + " ms"));
    }
    if (reply->error() == QNetworkReply::SslHandshakeFailedError && refusal->peer) {
        const std::string where =
            refusal->peer->host.toStdString() + ":" + std::to_string(refusal->peer->port);
        if (refusal->changed)
            throw UntrustedCertificateException(
                "The certificate of " + where +
                    " has changed since you trusted it (its SHA-256 fingerprint is now " +
                    refusal->fingerprint + "); the connection was refused",
                *refusal->peer, refusal->fingerprint, true);
        throw UntrustedCertificateException(safeErrorText(reply, url), *refusal->peer, refusal->fingerprint,
                                            false);
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError) {
        if (_closed)
            throw NetworkException("Connection closed before the answer was complete");
        throw NetworkException(safeErrorText(reply, url));
    }
    // An answer cut short after its headers is a transport failure, not a short body.
    const auto err = reply->error();
    if (err == QNetworkReply::RemoteHostClosedError || err == QNetworkReply::NetworkSessionFailedError ||
        err == QNetworkReply::UnknownNetworkError || err == QNetworkReply::ProtocolFailure)
        throw NetworkException(safeErrorText(reply, url));

    HttpResponse response;
    response.status = status.toInt();
    response.contentType = reply->rawHeader("Content-Type");
    takeAvailable();
    if (state->sinkFailure)
        std::rethrow_exception(state->sinkFailure);
    if (state->tooLarge)
        throw OrvException(answerTooLargeMessage(byteLimit));
    if (streaming && response.status >= 200 && response.status < 300) {
        // The network layer does not always call a connection closed before the announced length
        // an error; for a streamed answer, whose reader would take the part as the whole, it is.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && !reply->hasRawHeader("Content-Encoding") &&
            state->streamed < announced.toLongLong())
            throw NetworkException("The connection closed before the whole answer arrived");
    }
    response.body = std::move(state->body);
    co_return response;
}

namespace {

struct ContentType {
    std::string mediaType; // lower-cased
    std::string charset;   // lower-cased, empty when not named
};

std::string trimLower(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    std::string out(s);
    for (auto& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

ContentType parseContentType(const QByteArray& header) {
    ContentType result;
    const std::string_view all(header.constData(), size_t(header.size()));
    size_t start = 0;
    bool first = true;
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string part = trimLower(all.substr(start, end - start));
        if (first) {
            result.mediaType = part;
            first = false;
        } else if (part.rfind("charset=", 0) == 0) {
            std::string value = part.substr(8);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            result.charset = value;
        }
        start = end + 1;
    }
    return result;
}

std::string latin1ToUtf8(const QByteArray& body) {
    std::string out;
    out.reserve(size_t(body.size()) + size_t(body.size()) / 8);
    for (const char ch : body) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string validatedUtf8(const QByteArray& body) {
    if (!simdjson::validate_utf8(body.constData(), size_t(body.size())))
        throw OrvException("Invalid UTF-8 data in the answer");
    return std::string(body.constData(), size_t(body.size()));
}

bool isLatin1Name(const std::string& name) {
    return name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "l1" ||
           name == "iso_8859-1" || name == "iso-ir-100" || name == "cp819" || name == "ibm819" ||
           name == "us-ascii" || name == "ascii";
}

// Strict conversion through iconv; returns false when iconv does not know the charset.
bool convertWithIconv(const QByteArray& body, const std::string& charset, std::string& out) {
    // iconv reads suffixes such as //IGNORE from the name; a panel must not switch off strictness.
    if (charset.find('/') != std::string::npos)
        return false;
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == iconv_t(-1))
        return false;
    out.assign(size_t(body.size()) * 4 + 16, '\0');
    char* in = const_cast<char*>(body.constData());
    size_t inLeft = size_t(body.size());
    char* dst = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1) || inLeft != 0) {
        throw OrvException("Invalid " + charset + " data in the answer");
    }
    out.resize(out.size() - outLeft);
    return true;
}

} // namespace

bool isUtf8ContentType(const QByteArray& contentType) {
    const ContentType type = parseContentType(contentType);
    if (type.charset.empty())
        return type.mediaType == "application/json";
    return type.charset == "utf-8" || type.charset == "utf8";
}

std::string decodeBody(const QByteArray& body, const QByteArray& contentType) {
    const ContentType type = parseContentType(contentType);
    if (type.charset.empty())
        return type.mediaType == "application/json" ? validatedUtf8(body) : latin1ToUtf8(body);
    if (type.charset == "utf-8" || type.charset == "utf8")
        return validatedUtf8(body);
    if (type.charset == "us-ascii" || type.charset == "ascii") {
        for (const char c : body)
            if (static_cast<unsigned char>(c) >= 0x80)
                throw OrvException("Invalid us-ascii data in the answer");
        return std::string(body.constData(), size_t(body.size()));
    }
    if (isLatin1Name(type.charset))
        return latin1ToUtf8(body);
    std::string converted;
    if (convertWithIconv(body, type.charset, converted))
        return converted;
    return latin1ToUtf8(body); // a charset the system does not know
}
