#pragma once

// Trusting a panel whose certificate no authority vouches for (a self-signed one), explicitly and per
// panel: the user confirms the certificate's SHA-256 fingerprint, which is stored with the saved server.
// The panel client then accepts exactly that certificate for that host and port, and hands it over here
// so that the player accepts exactly the same one for streams from the same host and port.

#include <QSslCertificate>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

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

// The certificates that the panel client accepted by their pinned fingerprint in this run.
namespace trusted_certificates {
// Called by the panel client after a handshake whose certificate matched the user's pin.
void remember(const TlsPeer& peer, const QSslCertificate& certificate);
// True when exactly this certificate was accepted for this host and port (the player's own
// downloads, such as subtitle files, accept what the panel client accepted).
bool accepts(const TlsPeer& peer, const QSslCertificate& certificate);
// A file (private to this user, removed at exit) with the system's authorities plus exactly the
// certificate accepted for this host and port; none when no pinned certificate was seen for it.
std::optional<QString> caFileFor(const TlsPeer& peer);
// Forgets every accepted certificate (tests).
void clear();
} // namespace trusted_certificates
