// Starts as the application does (the same preparation of the data folder, the same handling of
// termination signals) and holds what a running application holds: the private certificate file
// of a pinned panel and the store open on the window's thread and on the store's own. Prints
// "ready <certificate file>" and runs until it is told to end.
//   orv_signal_probe DATA_DIR CERTIFICATE_PEM
#include "app_setup.h"
#include "services/app_paths.h"
#include "services/preferences_store.h"
#include "services/store_thread.h"
#include "services/tls_trust.h"
#include "termination_signals.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QSslCertificate>

#include <clocale>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (app.arguments().size() != 3) {
        std::fputs("usage: orv_signal_probe DATA_DIR CERTIFICATE_PEM\n", stderr);
        return 2;
    }
    setDataDirectoryOverride(app.arguments().at(1));
    QQmlApplicationEngine engine;
    prepareApplication(engine, dataDirectory());
    quitOnTerminationSignals();

    QFile pem(app.arguments().at(2));
    if (!pem.open(QIODevice::ReadOnly))
        return 2;
    const TlsPeer peer{QStringLiteral("127.0.0.1"), 8443};
    trusted_certificates::remember(peer, QSslCertificate(pem.readAll(), QSsl::Pem));
    const auto caFile = trusted_certificates::caFileFor(peer);
    if (!caFile)
        return 2;
    PreferencesStore::instance().setString("probe_window", "1");
    StoreThread::instance().setString("probe_thread", "1").waitForFinished();

    std::printf("ready %s\n", qPrintable(*caFile));
    std::fflush(stdout);
    return app.exec();
}
