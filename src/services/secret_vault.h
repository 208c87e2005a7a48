#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Protects saved passwords at rest. A random 256-bit master key lives in the desktop's Secret
// Service (libsecret); where no Secret Service answers (headless machines, minimal desktops) it
// lives in a file readable only by the user, beside the store. Values are sealed with AES-256-GCM
// under that key, with a fresh random nonce each time, and written as "enc:v1:" + base64.
class SecretVault {
public:
    struct Options {
        bool useKeyring = true;
        int keyringTimeoutMs = 10000; // the whole keyring conversation; then the key file is used
    };
    enum class KeySource { none, keyring, file };

    explicit SecretVault(QString keyFilePath, Options options);
    explicit SecretVault(QString keyFilePath) : SecretVault(std::move(keyFilePath), Options{}) {}
    SecretVault(const SecretVault&) = delete;
    SecretVault& operator=(const SecretVault&) = delete;

    // The application's vault; its key file is "master.key" in dataDirectory().
    static SecretVault& instance();

    // Fetches or creates the master key now (otherwise done on first use). Throws OrvException
    // when the key file is damaged or cannot be written.
    void ensureKey();
    KeySource keySource() const { return _source; }

    static bool isSealed(std::string_view value);
    std::string seal(std::string_view plain);
    // A value without the sealed form is clear text from an older entry and is returned unchanged.
    // A sealed value that no known key opens throws OrvException.
    std::string open(std::string_view value);

    // The identity of a stream address in the watch history: "h1:" + hex HMAC-SHA-256 of the
    // address under a key derived from the master key. Without the key it cannot be tested against
    // guessed passwords, unlike a plain digest of an address whose other parts are known.
    std::string addressDigest(std::string_view address);
    // The digests under every known key (the first is addressDigest), for matching entries made
    // while another key was in force.
    std::vector<std::string> addressDigests(std::string_view address);
    static bool isAddressDigest(std::string_view text);

    // Attribute values under which the key is kept in the Secret Service.
    static constexpr const char* keyringSchema = "org.orvplayer.MasterKey";
    static constexpr const char* keyringAttribute = "purpose";
    static constexpr const char* keyringAttributeValue = "master-key";

private:
    using Key = std::array<std::uint8_t, 32>;
    QString _keyFilePath;
    Options _options;
    KeySource _source = KeySource::none;
    std::vector<Key> _keys; // the first seals; all are tried when opening
};

// SHA-256 of a text as 64 lowercase hex digits, and whether a text has that form.
std::string sha256Hex(std::string_view text);
bool isSha256Hex(std::string_view text);
