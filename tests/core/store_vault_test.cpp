// libsecret (GLib) comes first: Qt's keyword macros would otherwise clash with GIO's headers.
#include <libsecret/secret.h>

#include "core/errors.h"
#include "services/secret_vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Keeps a vault away from the session's keyring, so the key can only come from the key file given
// to it.
SecretVault::Options keyFileOnly() {
    return {.useKeyring = false};
}

// Sets or unsets one environment variable for a scope and puts the earlier state back in the
// destructor, also when a failed assertion leaves the test early.
class ScopedEnv {
public:
    // A null value unsets the variable. The old state is read in the initializer list, before the
    // body changes it, and the flag tells a variable that was set but empty from one that was not
    // set.
    ScopedEnv(const char* name, const char* value)
        : _name(name), _saved(qgetenv(name)), _had(qEnvironmentVariableIsSet(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (_had)
            qputenv(_name, _saved);
        else
            qunsetenv(_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* _name;
    QByteArray _saved;
    bool _had;
};

} // namespace

TEST(SecretVault, SealsWithAFreshNonceAndOpensAfterReopening) {
    QTemporaryDir dir;
    // The data folder does not exist yet, so the vault has to create it along with the key file.
    const QString keyFile = dir.filePath(QStringLiteral("data/master.key"));
    const std::string secret = "p\xc3\xa4ss word&x=1";
    std::string sealed;
    {
        SecretVault vault(keyFile, keyFileOnly());
        sealed = vault.seal(secret);
        EXPECT_EQ(vault.keySource(), SecretVault::KeySource::file);
        EXPECT_TRUE(SecretVault::isSealed(sealed));
        // No readable piece of the password may show in the sealed text.
        EXPECT_EQ(sealed.find("ss word"), std::string::npos);
        EXPECT_NE(vault.seal(secret), sealed) << "every value gets its own nonce";
        // An empty secret is sealed like any other and opens as an empty text, not as an error.
        EXPECT_EQ(vault.open(vault.seal("")), "");
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    SecretVault reopened(keyFile, keyFileOnly());
    EXPECT_EQ(reopened.open(sealed), secret);
    // Text without the sealed form is handed back unchanged, so entries stored in clear stay
    // readable.
    EXPECT_EQ(reopened.open("clear text from an older entry"), "clear text from an older entry");

    std::string tampered = sealed;
    // The replacement always differs from what was there: 'A' becomes 'B' and anything else
    // becomes 'A'. The third character from the end also lies ahead of any base64 padding, which
    // takes at most two.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    for (const std::string& bad : {tampered, std::string("enc:v1:!!!"), std::string("enc:v1:AAAA")})
        EXPECT_THROW(reopened.open(bad), OrvException) << bad;

    // A vault on another key file cannot open the value. The exception is caught by hand because
    // its exact text is checked as well as its type.
    SecretVault other(dir.filePath(QStringLiteral("elsewhere/master.key")), keyFileOnly());
    try {
        other.open(sealed);
        ADD_FAILURE() << "opened with another key";
    } catch (const OrvException& e) {
        EXPECT_EQ(e.message(), "A saved password could not be unlocked: its key is not available here");
    }
}

TEST(SecretVault, DamagedKeyFileIsAClearError) {
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("master.key"));
    QFile file(keyFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("c2hvcnQ=\n");
    file.close();
    // Constructing the vault on a damaged key file does not throw; the error comes when sealing
    // first needs the key.
    SecretVault vault(keyFile, keyFileOnly());
    EXPECT_THROW(vault.seal("x"), OrvException);
    // The 9 bytes are the eight characters and the newline written above; a newly written key
    // would change the size.
    EXPECT_EQ(file.size(), 9) << "a damaged key file is never replaced";
}

TEST(SecretVault, WithoutASessionBusTheKeyFileIsUsed) {
    QTemporaryDir dir;
    // Covers a variable that is not set and an address where no bus listens. The cast gives both
    // list elements the same type, without which the loop would not compile.
    for (const char* address : {static_cast<const char*>(nullptr), "unix:path=/nonexistent/orv-bus"}) {
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);
        // With no address set, D-Bus clients may look for a bus socket in the runtime folder; a
        // temporary folder keeps them from finding the user's real one.
        ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().toUtf8().constData());
        const QString keyFile = dir.filePath(QStringLiteral("master.key"));
        // Default options leave the keyring allowed, so the key file is reached here as the
        // fallback.
        SecretVault vault(keyFile);
        vault.ensureKey();
        EXPECT_EQ(vault.keySource(), SecretVault::KeySource::file) << (address ? address : "no address");
        EXPECT_TRUE(QFile::exists(keyFile));
    }
}

TEST(SecretVault, DigestIsSha256Hex) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The check accepts exactly 64 lowercase hex digits: the texts refused below include the same
    // digest in capitals and one cut to 63 digits.
    EXPECT_TRUE(isSha256Hex(sha256Hex("http://h/live/u/p/1.ts")));
    for (const char* text :
         {"", "http://h/live/u/p/1.ts", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015a"})
        EXPECT_FALSE(isSha256Hex(text)) << text;
}

// Runs itself again inside a private D-Bus session with a freshly unlocked gnome-keyring, in a
// temporary HOME, so the real user's keyring is never touched.
TEST(SecretVault, KeyringHoldsTheKeyAndAdoptsAnEarlierKeyFile) {
    // Set only for the child process, this variable tells the two roles apart: without it the test
    // prepares the private session, with it the test does the keyring checks.
    const QByteArray childDir = qgetenv("ORV_KEYRING_TEST_DIR");
    if (childDir.isEmpty()) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (daemon.isEmpty() || session.isEmpty())
            GTEST_SKIP()
                << "gnome-keyring-daemon or dbus-run-session is not installed; keyring path not tested";
        QTemporaryDir dir;
        for (const char* sub : {"home", "data", "config", "run"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
        // A runtime folder is expected to be accessible to its owner alone.
        QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without the inherited bus address and displays, the child can neither reach the user's
        // session bus nor open a prompt on the screen.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("ORV_KEYRING_TEST_DIR"), dir.path());
        // The argument after the script becomes $0 in the shell, so exec replaces the shell with
        // this same test program, filtered to this test, and its exit code comes back through the
        // session.
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // An empty line on stdin is the empty password that creates and unlocks the login keyring.
        child.start(session,
                    {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null "
                                    "|| exit 90; exec \"$0\" --gtest_filter=SecretVault.KeyringHolds*"),
                     QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        // Code 90 is the script's own mark for a keyring daemon that failed to start, which keeps
        // that apart from a failed check.
        ASSERT_NE(child.exitCode(), 90) << "gnome-keyring-daemon did not start: " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // Exit code 0 is not enough: a filter that matches no test, or a skipped test, also ends
        // with 0.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    // In the private session.
    const QString keyFile = QDir(QString::fromUtf8(childDir)).filePath(QStringLiteral("store/master.key"));
    std::string sealedBefore;
    {
        // Creates the key file and seals a value with it, so the next vault has an existing key to
        // take over.
        SecretVault keyless(keyFile, keyFileOnly()); // an earlier run without a keyring
        sealedBefore = keyless.seal("earlier");
        ASSERT_TRUE(QFile::exists(keyFile));
    }
    {
        SecretVault vault(keyFile);
        vault.ensureKey();
        ASSERT_EQ(vault.keySource(), SecretVault::KeySource::keyring);
        EXPECT_FALSE(QFile::exists(keyFile)) << "the key moved into the keyring";
        // Opening the older value shows that the same key was moved; a new key in the keyring
        // could not unlock it.
        EXPECT_EQ(vault.open(sealedBefore), "earlier");
    }
    // Looks the key up through libsecret directly, independent of the vault, so the schema name
    // and attribute must match those the vault stores under. The entry with a null name ends the
    // attribute list.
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
    // GLib requires the error pointer to start as null. A lookup that finds nothing returns null
    // without setting an error, so both are checked.
    GError* error = nullptr;
    gchar* stored = secret_password_lookup_sync(&schema, nullptr, &error, SecretVault::keyringAttribute,
                                                SecretVault::keyringAttributeValue, nullptr);
    ASSERT_EQ(error, nullptr) << error->message;
    ASSERT_NE(stored, nullptr);
    // The keyring holds text, so the 32-byte key is stored as base64 and decoded before it is
    // measured.
    EXPECT_EQ(QByteArray::fromBase64(stored).size(), 32);
    secret_password_free(stored);

    // A new vault fetches the key from the keyring on its first seal, with no ensureKey call, and
    // must not write a key file again.
    SecretVault again(keyFile);
    const std::string sealed = again.seal("fresh");
    EXPECT_EQ(again.keySource(), SecretVault::KeySource::keyring);
    EXPECT_EQ(again.open(sealed), "fresh");
    EXPECT_EQ(again.open(sealedBefore), "earlier");
    EXPECT_FALSE(QFile::exists(keyFile));
}
