#include "services/tls_trust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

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

namespace trusted_certificates {
namespace {

struct Entry {
    QByteArray der;
    std::unique_ptr<QTemporaryFile> file; // written on first use by the player
};

// The panel client runs on the interface thread and the player is set up there too; the lock only
// keeps a worker that might ask one day from seeing half an entry.
std::mutex mutex;
std::map<std::pair<QString, int>, Entry>& entries() {
    static std::map<std::pair<QString, int>, Entry> map;
    return map;
}

} // namespace

void remember(const TlsPeer& peer, const QSslCertificate& certificate) {
    const std::lock_guard lock(mutex);
    Entry& entry = entries()[{peer.host, peer.port}];
    const QByteArray der = certificate.toDer();
    if (entry.der == der)
        return;
    entry.der = der;
    entry.file.reset();
}

bool accepts(const TlsPeer& peer, const QSslCertificate& certificate) {
    const std::lock_guard lock(mutex);
    const auto it = entries().find({peer.host, peer.port});
    return it != entries().end() && !certificate.isNull() && it->second.der == certificate.toDer();
}

std::optional<QString> caFileFor(const TlsPeer& peer) {
    const std::lock_guard lock(mutex);
    const auto it = entries().find({peer.host, peer.port});
    if (it == entries().end())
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
