#pragma once

// Trusting a source whose certificate no authority vouches for (a self-signed panel), explicitly and
// per source: the user confirms the certificate's SHA-256 fingerprint, which is stored with the saved
// server. Every request toward a source (panel API, guide, pictures, subtitle files, configuration)
// and the player then accept exactly that certificate, for that host and port only.

#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QNetworkReply;

// The system's store of certificate authorities, which the player checks stream servers against.
inline constexpr const char* systemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// SHA-256 of the certificate's DER form as upper-case hex pairs joined by ":" (AB:CD:...).
std::string certificateFingerprint(const QSslCertificate& certificate);
// Any usual spelling of a SHA-256 fingerprint (upper or lower case, with or without ":") in the form
// above; empty when the text is not 32 bytes of hex.
std::string normalizedFingerprint(std::string_view text);

// The host and port a certificate is trusted for; a missing port is the scheme's default.
struct TlsPeer {
    QString host; // lower case
    int port = 0;
    static std::optional<TlsPeer> ofAddress(const QString& url);
    bool operator==(const TlsPeer&) const = default;
};

// A certificate the user trusted for one source: its fingerprint and the host and port it counts for.
struct CertificatePin {
    TlsPeer peer;
    std::string fingerprint; // normalised (AB:CD:...)
    // The pin of a source at `sourceUrl`; none without a fingerprint or a usable address.
    static std::optional<CertificatePin> of(const std::string& sourceUrl,
                                            const std::optional<std::string>& fingerprint);
};

// What a refused handshake showed, for the failure the request ends with.
struct TlsRefusal {
    std::optional<TlsPeer> peer;
    std::string fingerprint; // of the certificate the server showed, empty when none
    bool changed = false;    // the request's own pin names another certificate for that host and port
};

// The one trust policy of every request toward a source. A certificate is accepted when the system's
// authorities vouch for it (the network layer's own check), or when it is exactly the certificate
// pinned for the request's host and port: the request's own pin (the source it is made for) or, for
// requests made without one (pictures, subtitle files), the pin of a source in use at that host and
// port. Only the errors that concern that very certificate are overlooked. `refusal`, when given,
// learns what was refused. Call it right after the request is made, on the reply's thread.
void applyTrustPolicy(QNetworkReply* reply, const std::optional<CertificatePin>& pin = std::nullopt,
                      std::shared_ptr<TlsRefusal> refusal = {});

// The pins of the sources in use in this run, and the certificates checked against them.
namespace trusted_certificates {
// Called by a source's client when it is made for a source with a pinned certificate.
void pin(const CertificatePin& pin);
// The pin registered for this host and port.
std::optional<std::string> pinnedFingerprint(const TlsPeer& peer);
// Called by the trust policy after a handshake whose certificate matched a pin.
void remember(const TlsPeer& peer, const QSslCertificate& certificate);
// A file (private to this user, removed at exit) with the system's authorities plus exactly the
// certificate accepted for this host and port; none when no pinned certificate was seen for it.
// The player gives it to the streams of that host and port only.
std::optional<QString> caFileFor(const TlsPeer& peer);
// Forgets every pin and accepted certificate (tests).
void clear();
} // namespace trusted_certificates
