/*
 * Streams a guide over HTTP into a ".part" store beside the target and swaps it in only once the
 * whole document has been read. A local event loop drives the transfer: arriving bytes go through
 * the reader into the writer while a timer watches for cancellation. Errors met inside callbacks
 * are kept in one shared slot and thrown after the loop ends. The closing order matters: drain the
 * reply, judge it, finish the reader, complete the writer, replace the file.
 */
#include "services/guide/guide_ingest.h"

#include "services/config_settings.h"
#include "services/guide/guide_store.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

namespace {

constexpr qint64 kReadBuffer = 1 << 20; // the network keeps at most this much waiting for the reader
constexpr qint64 kChunk = 256 * 1024;

// The failure of a download in words that never carry the address.
std::string networkFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return "The panel refused the connection";
    case QNetworkReply::RemoteHostClosedError:
        return "The panel closed the connection before the guide was complete";
    case QNetworkReply::HostNotFoundError:
        return "The panel's host was not found";
    // Qt's transfer timeout can end a reply as a cancelled operation, so both codes read as a
    // stall. The caller's own cancel never gets here: its failure is already set.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return "The guide download stalled";
    case QNetworkReply::SslHandshakeFailedError:
        return "The panel's certificate could not be verified";
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return "The panel redirected the guide download too often or insecurely";
    default:
        return "The guide download failed (network error " + std::to_string(int(error)) + ")";
    }
}

// A substring test, so "x-gzip" counts as well.
bool announcesGzip(const QNetworkReply* reply) {
    return reply->rawHeader("Content-Encoding").trimmed().toLower().contains("gzip");
}

} // namespace

std::uint64_t configuredGuideSizeLimit() {
    return std::uint64_t(currentConfigSettings().guideLimitMb) << 20;
}

GuideIngestResult ingestGuide(const std::string& url, const std::string& guidePath,
                              const GuideIngestOptions& options, const GuideProgressCallback& progress,
                              const std::atomic<bool>* cancel) {
    const std::string partPath = guidePath + ".part";
    GuideStoreWriter writer(partPath);
    // Built on the first read, because status and compression are known only once the headers are
    // in.
    std::optional<GuideReader> reader;
    std::exception_ptr failure;

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl::fromEncoded(QByteArray::fromStdString(url)));
    // Asking for gzip ourselves keeps the body as sent: it is inflated as it streams, not by the
    // network layer.
    request.setRawHeader("Accept-Encoding", "gzip");
    // Counts time without progress, not total time: a slow but steady download may run longer than
    // the limit.
    request.setTransferTimeout(int(options.idleLimit.count()));
    // Declared after the manager so that it is destroyed first; the manager would otherwise delete
    // the same reply as its child.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    auto refusal = std::make_shared<TlsRefusal>();
    applyTrustPolicy(reply.get(), options.pin, refusal);
    reply->setReadBufferSize(kReadBuffer);

    QEventLoop loop;
    auto fail = [&](std::exception_ptr error) {
        // The first failure wins: the abort below gives the reply an error of its own, which must
        // not hide the cause.
        if (failure)
            return;
        failure = error;
        // Aborting from inside the reply's own signal upsets it: the abort waits for the loop.
        QNetworkReply* pending = reply.get();
        QMetaObject::invokeMethod(
            pending,
            [pending] {
                // The reply may have ended by itself before this queued call runs.
                if (!pending->isFinished())
                    pending->abort();
            },
            Qt::QueuedConnection);
    };
    qint64 received = 0; // bytes as sent, before any inflating
    auto readAvailable = [&] {
        if (failure)
            return;
        // Exceptions must not travel through Qt's signal dispatch, so they are kept for after the
        // loop.
        try {
            // The status is judged before any byte is parsed, so an error page is reported as its
            // HTTP status and not as bad XML.
            if (!reader) {
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status != 200)
                    throw GuideException("The panel answered the guide request with HTTP " +
                                         std::to_string(status));
                reader.emplace(writer, options.sizeLimit, announcesGzip(reply.get()));
            }
            QByteArray chunk;
            while (!(chunk = reply->read(kChunk)).isEmpty()) {
                received += chunk.size();
                reader->feed(std::string_view(chunk.constData(), std::size_t(chunk.size())));
            }
        } catch (...) {
            fail(std::current_exception());
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, readAvailable);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         // This received is the signal's argument and hides the counter outside,
                         // which only readAvailable advances.
                         if (progress)
                             progress(received, total);
                     });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer cancelWatch;
    if (cancel) {
        QObject::connect(&cancelWatch, &QTimer::timeout, &loop, [&] {
            if (cancel->load()) {
                fail(std::make_exception_ptr(GuideException("The guide download was cancelled")));
            }
        });
        // Nothing signals a change of the flag, so it is polled every 100 ms.
        cancelWatch.start(100);
    }
    // A reply already finished may send no further signal, and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    cancelWatch.stop();

    if (!failure) {
        // Without a status there was no HTTP answer; reading then would report "HTTP 0" in place
        // of the network error.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (answered)
            readAvailable(); // what arrived with the end, and the status of an empty answer
        if (!failure && reply->error() == QNetworkReply::SslHandshakeFailedError && refusal->changed)
            failure = std::make_exception_ptr(
                GuideException("The panel's certificate has changed since you trusted it; the guide was not "
                               "downloaded"));
        if (!failure && reply->error() != QNetworkReply::NoError)
            failure = std::make_exception_ptr(GuideException(networkFailure(reply->error())));
        // The network layer does not always call a connection closed before the announced length
        // an error; a body shorter than announced is one all the same.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Both counts are bytes as sent: 900 of 1000 announced fails, however much they inflate
        // to.
        if (!failure && answered && announced.isValid() && received < announced.toLongLong())
            failure =
                std::make_exception_ptr(GuideException(networkFailure(QNetworkReply::RemoteHostClosedError)));
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!reader)
        throw GuideException("The panel sent an empty guide");
    // Settles programmes still waiting for a stop, which may write rows and raise the skipped
    // count, so both the writer's completion and stats() come after it.
    reader->finish();
    const GuideSummary summary =
        writer.complete(std::int64_t(reader->stats().skipped), QDateTime::currentSecsSinceEpoch());
    replaceGuideFile(partPath, guidePath);

    GuideIngestResult result;
    result.channels = summary.channels;
    result.programmes = summary.programmes;
    result.skipped = summary.skipped;
    return result;
}
