// libsecret (GLib) comes first: Qt's keyword macros would otherwise clash with GIO's headers.
#include <libsecret/secret.h>

#include "services/secret_vault.h"

#include "core/errors.h"
#include "services/app_paths.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Marks a sealed value and versions its form. After it comes base64 of nonce (12 bytes), encrypted
// text and tag (16 bytes), in that order. seal() and open() also feed this prefix to GCM as
// authenticated data, so changing it would stop existing values from opening.
constexpr std::string_view sealedPrefix = "enc:v1:";
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using Key = std::array<std::uint8_t, 32>;

// The schema is static because the pointer is handed out to both the lookup and the store, which
// must use the same schema and attribute to find the same entry. The entry with a null name ends
// the attribute list.
const SecretSchema* keySchema() {
    static const SecretSchema schema = {SecretVault::keyringSchema,
                                        SECRET_SCHEMA_NONE,
                                        {{SecretVault::keyringAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

Key randomKey() {
    Key key;
    // RAND_bytes returns 1 only on success; on any other result the array must not be used as a
    // key.
    if (RAND_bytes(key.data(), int(key.size())) != 1)
        throw OrvException("Could not create a key: no random source");
    return key;
}

// Accepts only strict base64 that decodes to exactly 32 bytes, and returns nothing otherwise.
// Trimming is needed because writeKeyFile() ends the text with a newline, which strict decoding
// would reject.
std::optional<Key> keyFromText(const QByteArray& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != qsizetype(sizeof(Key)))
        return std::nullopt;
    Key key;
    std::copy(decoded.decoded.begin(), decoded.decoded.end(), key.begin());
    return key;
}

QByteArray keyText(const Key& key) {
    return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())).toBase64();
}

// Cancels the keyring conversation when it takes longer than its limit, so that a Secret Service
// that never answers (or waits for a prompt nobody sees) does not hold up the application.
class Watchdog {
public:
    Watchdog(GCancellable* cancellable, std::chrono::milliseconds limit)
        : _thread([this, cancellable, limit] {
              std::unique_lock lock(_mutex);
              // The predicate covers a destructor that ran before this thread began to wait, as
              // well as spurious wake-ups. wait_for returns false only when the limit passed with
              // _done still false, so a finished conversation is not cancelled.
              if (!_condition.wait_for(lock, limit, [this] { return _done; }))
                  g_cancellable_cancel(cancellable);
          }) {}
    // Ends the wait early and joins, so once the destructor returns the thread can no longer touch
    // the cancellable.
    ~Watchdog() {
        {
            std::lock_guard lock(_mutex);
            _done = true;
        }
        _condition.notify_all();
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _done = false;
    // Declared last on purpose: members are initialised in this order, and the thread uses the
    // mutex, the condition and the flag as soon as it starts.
    std::thread _thread;
};

// A cheap test made before any D-Bus call: either the address variable is set or the bus socket
// exists in the runtime directory. When neither holds, keyringLookup() gives up at once and the
// key file is used.
bool sessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// True when the bus has the Secret Service running or can start it on demand.
bool secretServiceReachable(GDBusConnection* bus, GCancellable* cancellable) {
    GError* error = nullptr;
    // Each of the two bus calls has its own limit of 2000 ms, besides the watchdog's limit on the
    // whole conversation. A failed call counts as "not reachable" rather than as an error.
    GVariant* owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
        cancellable, &error);
    if (!owned) {
        g_clear_error(&error);
        return false;
    }
    gboolean hasOwner = FALSE;
    g_variant_get(owned, "(b)", &hasOwner);
    g_variant_unref(owned);
    if (hasOwner)
        return true;
    GVariant* names = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
        nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, cancellable, &error);
    if (!names) {
        g_clear_error(&error);
        return false;
    }
    bool activatable = false;
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    // The "&s" format lends the string from the variant, so the names are not freed one by one and
    // must not be used after the variant is released.
    while (g_variant_iter_loop(iter, "&s", &name))
        activatable = activatable || g_strcmp0(name, "org.freedesktop.secrets") == 0;
    g_variant_iter_free(iter);
    g_variant_unref(names);
    return activatable;
}

// Three outcomes matter to ensureKey(): a key is present; reachable without a key, which means a
// new entry may be stored; and not reachable, which leads to the key file.
struct KeyringAnswer {
    bool reachable = false;
    std::optional<Key> key; // set when the keyring holds a usable key
};

KeyringAnswer keyringLookup(GCancellable* cancellable) {
    KeyringAnswer answer;
    if (!sessionBusConfigured())
        return answer;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
    if (!bus) {
        g_clear_error(&error);
        return answer;
    }
    const bool reachable = secretServiceReachable(bus, cancellable);
    g_object_unref(bus);
    if (!reachable)
        return answer;
    gchar* stored =
        secret_password_lookup_sync(keySchema(), cancellable, &error, SecretVault::keyringAttribute,
                                    SecretVault::keyringAttributeValue, nullptr);
    // A lookup that finds no entry returns null without setting an error, so the error alone tells
    // a failed or cancelled lookup from an empty keyring. Mixing them up would make ensureKey()
    // store a new key over one it merely failed to read.
    if (error) {
        g_clear_error(&error);
        return answer;
    }
    answer.reachable = true;
    if (stored) {
        answer.key = keyFromText(QByteArray(stored));
        secret_password_free(stored);
        if (!answer.key) // a damaged entry is not ours to overwrite; use the key file instead
            answer.reachable = false;
    }
    return answer;
}

// Returns false on failure, including cancellation by the watchdog. The error text is dropped
// because ensureKey() then falls back to the key file.
bool keyringStore(const Key& key, GCancellable* cancellable) {
    GError* error = nullptr;
    const QByteArray text = keyText(key);
    const gboolean stored = secret_password_store_sync(
        keySchema(), SECRET_COLLECTION_DEFAULT, "Orv Player saved-password key", text.constData(),
        cancellable, &error, SecretVault::keyringAttribute, SecretVault::keyringAttributeValue, nullptr);
    g_clear_error(&error);
    return stored;
}

// Only a missing file gives an empty result. An unreadable or damaged one throws, so that
// ensureKey() does not carry on with a new key while values sealed under the old one still exist.
std::optional<Key> readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw OrvException("Could not read the key file (" + QDir::toNativeSeparators(path).toStdString() +
                           "): " + file.errorString().toStdString());
    auto key = keyFromText(file.read(1024));
    if (!key)
        throw OrvException("The key file (" + QDir::toNativeSeparators(path).toStdString() + ") is damaged");
    return key;
}

// Writes a new key file readable only by the user. When another process created one meanwhile,
// that one wins and is returned.
Key writeKeyFile(const QString& path, const Key& key) {
    const std::string where = QDir::toNativeSeparators(path).toStdString();
    if (!makePrivateDirectory(QFileInfo(path).absolutePath()))
        throw OrvException("Could not create the folder of the key file (" + where + ")");
    // The temporary file sits beside the target because a hard link cannot cross file systems.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // created with mode 0600
    if (fd < 0)
        throw OrvException("Could not write the key file (" + where + ")");
    const QByteArray text = keyText(key) + '\n';
    // The content is synced before the file gets its final name, so a reader that finds the name
    // finds a complete key.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
                         ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        throw OrvException("Could not write the key file (" + where + ")");
    }
    // link() fails when the name already exists, whereas rename() would replace the file and lose
    // a key that another process may already be using.
    const int linked = ::link(temp.constData(), QFile::encodeName(path).constData());
    // Saved now because the unlink below may change errno.
    const int linkError = errno;
    ::unlink(temp.constData());
    if (linked != 0) {
        if (linkError == EEXIST)
            if (auto existing = readKeyFile(path))
                return *existing;
        throw OrvException("Could not write the key file (" + where + ")");
    }
    // Syncs the folder so that the new name itself survives a crash. This is best effort: the key
    // is returned even if the folder cannot be opened.
    const int dirFd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return key;
}

// Frees the context on every way out, exceptions included. The pointer is null when allocation
// failed, so users test ctx before the first call.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

SecretVault::SecretVault(QString keyFilePath, Options options)
    : _keyFilePath(std::move(keyFilePath)), _options(options) {}

SecretVault& SecretVault::instance() {
    static SecretVault vault(QDir(dataDirectory()).filePath(QStringLiteral("master.key")));
    return vault;
}

// Fills _keys once; later calls return at once, so a key source chosen in a run stays for the life
// of the vault. The keyring is preferred, and the key file serves when the keyring gives no key
// and cannot store one.
void SecretVault::ensureKey() {
    if (!_keys.empty())
        return;
    // Read before the keyring is asked, since its key may have to be moved there or kept as a
    // second key. A damaged file therefore throws even when the keyring would answer.
    const std::optional<Key> fileKey = readKeyFile(_keyFilePath);
    if (_options.useKeyring) {
        GCancellable* cancellable = g_cancellable_new();
        std::optional<Key> keyringKey;
        {
            // One watchdog spans both lookup and store. It lives in an inner block so that its
            // thread is joined before the cancellable is released below.
            Watchdog watchdog(cancellable, std::chrono::milliseconds(_options.keyringTimeoutMs));
            const KeyringAnswer answer = keyringLookup(cancellable);
            if (answer.key) {
                keyringKey = answer.key;
            } else if (answer.reachable) {
                // First use with a keyring: adopt the key of an earlier keyless run, or make one.
                const Key key = fileKey ? *fileKey : randomKey();
                // If storing fails, keyringKey stays empty and the code falls through to the key
                // file; a random key made here is then dropped and another is made for the file.
                if (keyringStore(key, cancellable))
                    keyringKey = key;
            }
        }
        g_object_unref(cancellable);
        if (keyringKey) {
            // The keyring key goes first, so it seals new values. Example: a run without a keyring
            // made file key B while the keyring holds A; the next run with the keyring gets {A,
            // B}, seals under A and still opens values sealed under B.
            _keys = {*keyringKey};
            if (fileKey && *fileKey == *keyringKey) {
                QFile::remove(_keyFilePath); // now held by the keyring
            } else if (fileKey) {
                _keys.push_back(*fileKey); // values sealed during a keyless run still open
            }
            _source = KeySource::keyring;
            return;
        }
    }
    // The result of writeKeyFile() is used rather than the random key passed in, because it may be
    // the key another process wrote first.
    _keys = {fileKey ? *fileKey : writeKeyFile(_keyFilePath, randomKey())};
    _source = KeySource::file;
}

// Looks at the prefix alone, so a value can pass here and still be refused by open(). A text
// shorter than the prefix is simply not sealed, as substr clamps the length.
bool SecretVault::isSealed(std::string_view value) {
    return value.substr(0, sealedPrefix.size()) == sealedPrefix;
}

std::string SecretVault::seal(std::string_view plain) {
    ensureKey();
    // One buffer holds nonce, body and tag. GCM adds no padding, so an 8-byte password takes 12 +
    // 8 + 16 = 36 bytes, which become 48 base64 characters, or 55 with the prefix.
    std::string out(nonceSize + plain.size() + tagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    auto* body = nonce + nonceSize;
    // The nonce must be new for each value: repeating one under the same key breaks GCM's
    // protection.
    if (RAND_bytes(nonce, nonceSize) != 1)
        throw OrvException("Could not protect a password: no random source");
    CipherContext c;
    int length = 0;
    int finalLength = 0;
    // The order is fixed: key and nonce, then the prefix as authenticated data (null output), then
    // the text, and the tag only after the final step. The chain stops at the first failure, a
    // null context included.
    const bool ok =
        c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, _keys.front().data(), nonce) == 1 &&
        EVP_EncryptUpdate(c.ctx, nullptr, &length, bytesOf(sealedPrefix), int(sealedPrefix.size())) == 1 &&
        EVP_EncryptUpdate(c.ctx, body, &length, bytesOf(plain), int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(c.ctx, body + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, tagSize, body + plain.size()) == 1;
    if (!ok)
        throw OrvException("Could not protect a password");
    return std::string(sealedPrefix) + QByteArray(out.data(), qsizetype(out.size())).toBase64().toStdString();
}

std::string SecretVault::open(std::string_view value) {
    if (!isSealed(value))
        return std::string(value);
    const auto payload = value.substr(sealedPrefix.size());
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(payload.data(), qsizetype(payload.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is the least possible and stands for an empty text. The check also keeps bodySize
    // below from going negative.
    if (!decoded || decoded.decoded.size() < nonceSize + tagSize)
        throw OrvException("A saved password is damaged");
    // Called only after the form checks, so clear text and malformed values never start a keyring
    // conversation.
    ensureKey();
    const auto& data = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(data.constData());
    const int bodySize = int(data.size()) - nonceSize - tagSize;
    const auto* body = nonce + nonceSize;
    std::string plain(std::size_t(bodySize), '\0');
    // Nothing in a value says which key sealed it, so each is tried in turn. A wrong key shows
    // only as a tag mismatch in the final step, and the next try overwrites the whole of plain.
    for (const auto& key : _keys) {
        CipherContext c;
        int length = 0;
        int finalLength = 0;
        std::array<unsigned char, tagSize> tag;
        std::copy(body + bodySize, body + bodySize + tagSize, tag.begin());
        const bool ok =
            c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
            EVP_DecryptUpdate(c.ctx, nullptr, &length, bytesOf(sealedPrefix), int(sealedPrefix.size())) ==
                1 &&
            EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &length, body,
                              bodySize) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + length,
                                &finalLength) == 1;
        // The text is handed out only after the final step has verified the tag; until then plain
        // holds unverified bytes.
        if (ok)
            return plain;
    }
    // Reached for altered data as well as for a missing key, since GCM reports both as the same
    // mismatch.
    throw OrvException("A saved password could not be unlocked: its key is not available here");
}

namespace {

constexpr std::string_view digestPrefix = "h1:";

// Two HMAC steps: the master key over a fixed label gives the digest key, and that key over the
// address gives the digest. The result has 3 + 64 = 67 characters. Changing the label would change
// every digest, and stored ones would no longer match.
std::string keyedDigest(const std::array<std::uint8_t, 32>& masterKey, std::string_view address) {
    // A key of its own for digests, so that the sealing key is used for nothing else.
    const QByteArray digestKey = QMessageAuthenticationCode::hash(
        QByteArrayLiteral("orv history address digest"),
        QByteArray(reinterpret_cast<const char*>(masterKey.data()), qsizetype(masterKey.size())),
        QCryptographicHash::Sha256);
    return std::string(digestPrefix) +
           QMessageAuthenticationCode::hash(QByteArray(address.data(), qsizetype(address.size())), digestKey,
                                            QCryptographicHash::Sha256)
               .toHex()
               .toStdString();
}

} // namespace

// Uses the same first key as seal(), so the digest of an address changes when another key comes
// first; addressDigests() covers that case.
std::string SecretVault::addressDigest(std::string_view address) {
    ensureKey();
    return keyedDigest(_keys.front(), address);
}

std::vector<std::string> SecretVault::addressDigests(std::string_view address) {
    ensureKey();
    std::vector<std::string> digests;
    for (const auto& key : _keys)
        digests.push_back(keyedDigest(key, address));
    return digests;
}

// The prefix test must come first: it proves the text has at least 3 characters, without which the
// second substr could throw.
bool SecretVault::isAddressDigest(std::string_view text) {
    return text.substr(0, digestPrefix.size()) == digestPrefix &&
           isSha256Hex(text.substr(digestPrefix.size()));
}

std::string sha256Hex(std::string_view text) {
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Uppercase digits are refused, which matches the lowercase output of toHex() in sha256Hex() and
// keyedDigest().
bool isSha256Hex(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
