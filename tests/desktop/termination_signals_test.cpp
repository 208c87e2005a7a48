// The application ends on SIGTERM, SIGINT and SIGHUP as when its window is closed: nothing it
// made for the run stays behind (the private certificate file of a pinned panel) and the store is
// closed cleanly. A guide download left unfinished by an earlier run is gone once it has started.
#include "build_tree.h"
#include "services/preferences_store.h"
#include "support/tls_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

TEST(TerminationSignals, EndTheApplicationAsClosingItsWindowDoes) {
    const TestCertificate pinned = makeSelfSignedCertificate();
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        QTemporaryDir dir;
        const QDir root(dir.path());
        ASSERT_TRUE(root.mkpath("data") && root.mkpath("tmp"));
        const QString data = root.filePath("data"), tmp = root.filePath("tmp");
        QFile pem(root.filePath("panel.pem"));
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
        pem.write(pinned.certificate.toPem());
        pem.close();
        // What a run killed during a guide download leaves.
        QFile part(QDir(data).filePath("guide.sqlite.part"));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write("half a guide");
        part.close();

        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", tmp);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        probe.setProcessEnvironment(environment);
        probe.start(QString::fromStdString(orv::demo::inBuildTree("tests/desktop/orv_signal_probe")),
                    {data, pem.fileName()});
        QByteArray output;
        while (!output.contains('\n') && probe.waitForReadyRead(60000))
            output += probe.readAllStandardOutput();
        ASSERT_TRUE(output.startsWith("ready "))
            << output.toStdString() << probe.readAllStandardError().toStdString();
        const QString caFile = QString::fromUtf8(output.mid(6).trimmed());
        ASSERT_TRUE(caFile.startsWith(tmp)) << caFile.toStdString();
        ASSERT_TRUE(QFile::exists(caFile));
        EXPECT_FALSE(part.exists()) << "removed at the start";

        ASSERT_EQ(::kill(pid_t(probe.processId()), number), 0);
        ASSERT_TRUE(probe.waitForFinished(60000));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(caFile));
        EXPECT_EQ(QDir(tmp).entryList({"orv-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
        // Closed cleanly: the journal was folded into the file and removed, and both writes are there.
        const QString store = QDir(data).filePath("preferences.sqlite");
        EXPECT_FALSE(QFile::exists(store + "-wal"));
        EXPECT_FALSE(QFile::exists(store + "-shm"));
        PreferencesStore reopened(store);
        EXPECT_EQ(reopened.getString("probe_window"), "1");
        EXPECT_EQ(reopened.getString("probe_thread"), "1");
    }
}
