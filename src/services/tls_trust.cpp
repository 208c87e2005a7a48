#include "services/tls_trust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

std::string certificateFingerprint(const QSslCertificate& certificate) {
    return certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper().toStdString();
}

std::string normalizedFingerprint(std::string_view text) {
    QByteArray hex;
    for (const char c : text) {
        if (c == ':' || c == ' ')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
        hex.append(c);
    }
    if (hex.size() != 64)
        return {};
    return QByteArray::fromHex(hex).toHex(':').toUpper().toStdString();
}

std::optional<TlsPeer> TlsPeer::ofAddress(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    const int port = parsed.port(scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1);
    if (port <= 0)
        return std::nullopt;
    return TlsPeer{parsed.host().toLower(), port};
}

std::optional<CertificatePin> CertificatePin::of(const std::string& sourceUrl,
                                                 const std::optional<std::string>& fingerprint) {
    if (!fingerprint)
        return std::nullopt;
    const auto peer = TlsPeer::ofAddress(QString::fromStdString(sourceUrl));
    std::string normalised = normalizedFingerprint(*fingerprint);
    if (!peer || normalised.empty())
        return std::nullopt;
    return CertificatePin{*peer, std::move(normalised)};
}

namespace {

// Decides one handshake that the system's authorities did not vouch for.
void judgeHandshake(QNetworkReply* reply, const QList<QSslError>& errors,
                    const std::optional<CertificatePin>& own, TlsRefusal* refusal) {
    const QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
    const std::optional<TlsPeer> peer = TlsPeer::ofAddress(reply->url().toString());
    const std::string seen = certificate.isNull() ? std::string() : certificateFingerprint(certificate);
    const bool onlyThisCertificate = std::all_of(errors.begin(), errors.end(), [&](const QSslError& e) {
        return e.certificate().isNull() || e.certificate() == certificate;
    });
    // The request's own pin counts for its own host and port; elsewhere (a redirect, a picture on
    // another server) the pin of a source in use there, if any.
    const bool ownPinHere = own && peer && own->peer == *peer;
    const std::optional<std::string> pinned = ownPinHere ? std::optional(own->fingerprint)
                                              : peer     ? trusted_certificates::pinnedFingerprint(*peer)
                                                         : std::nullopt;
    if (pinned && !seen.empty() && seen == *pinned && onlyThisCertificate) {
        reply->ignoreSslErrors(errors);
        trusted_certificates::remember(*peer, certificate);
        return;
    }
    if (refusal) {
        refusal->peer = peer;
        refusal->fingerprint = seen;
        refusal->changed = ownPinHere && !seen.empty() && seen != *pinned;
    }
}

} // namespace

void applyTrustPolicy(QNetworkReply* reply, const std::optional<CertificatePin>& pin,
                      std::shared_ptr<TlsRefusal> refusal) {
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply, pin, refusal](const QList<QSslError>& errors) {
                         judgeHandshake(reply, errors, pin, refusal.get());
                     });
}

namespace trusted_certificates {
namespace {

struct Entry {
    std::string fingerprint;              // pinned by a source in use
    QByteArray der;                       // the certificate seen with that fingerprint
    std::unique_ptr<QTemporaryFile> file; // written on first use by the player
};

// The interface thread, the picture loader's threads and the guide's worker all ask.
std::mutex mutex;
std::map<std::pair<QString, int>, Entry>& entries() {
    static std::map<std::pair<QString, int>, Entry> map;
    return map;
}

} // namespace

void pin(const CertificatePin& pin) {
    const std::lock_guard lock(mutex);
    Entry& entry = entries()[{pin.peer.host, pin.peer.port}];
    if (entry.fingerprint == pin.fingerprint)
        return;
    entry.fingerprint = pin.fingerprint;
    // A certificate seen under another pin is no longer the trusted one.
    entry.der.clear();
    entry.file.reset();
}

std::optional<std::string> pinnedFingerprint(const TlsPeer& peer) {
    const std::lock_guard lock(mutex);
    const auto it = entries().find({peer.host, peer.port});
    if (it == entries().end() || it->second.fingerprint.empty())
        return std::nullopt;
    return it->second.fingerprint;
}

void remember(const TlsPeer& peer, const QSslCertificate& certificate) {
    const std::lock_guard lock(mutex);
    Entry& entry = entries()[{peer.host, peer.port}];
    const QByteArray der = certificate.toDer();
    if (entry.der == der)
        return;
    entry.der = der;
    entry.file.reset();
}

std::optional<QString> caFileFor(const TlsPeer& peer) {
    const std::lock_guard lock(mutex);
    const auto it = entries().find({peer.host, peer.port});
    if (it == entries().end() || it->second.der.isEmpty())
        return std::nullopt;
    Entry& entry = it->second;
    if (!entry.file) {
        // The system's authorities stay in force (a stream may be redirected to a server they vouch
        // for); the pinned certificate is added as one more anchor for this stream only.
        QByteArray bundle;
        QFile system(QString::fromUtf8(systemCaBundle));
        if (system.open(QIODevice::ReadOnly))
            bundle = system.readAll() + '\n';
        bundle += QSslCertificate(entry.der, QSsl::Der).toPem();
        auto file =
            std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/orv-trust-XXXXXX.pem"));
        if (!file->open() || file->write(bundle) != bundle.size() || !file->flush())
            return std::nullopt;
        entry.file = std::move(file);
    }
    return entry.file->fileName();
}

void clear() {
    const std::lock_guard lock(mutex);
    entries().clear();
}

} // namespace trusted_certificates
