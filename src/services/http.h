#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <string>
#include <utility>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;
class QNetworkReply;

struct HttpResponse {
    int status = 0;
    QByteArray contentType; // the Content-Type header as sent, empty when absent
    QByteArray body;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// GET with a limit on the whole answer. Several requests may be in flight at once; close()
// ends those with a closed-connection failure and refuses new ones.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Throws TimeoutException when no complete answer arrives within `limit`, NetworkException when
    // the transport fails. Any HTTP status is an answer, not a failure.
    QCoro::Task<HttpResponse> get(QString url, std::chrono::milliseconds limit, HttpHeaders headers = {});
    void close();

private:
    QNetworkAccessManager* _manager;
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
