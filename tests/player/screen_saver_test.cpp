/*
 * Checks that the inhibitor asks the desktop's D-Bus screensaver service for an inhibition while
 * active and gives it back afterwards. The one test runs in two processes: the outer run starts
 * this same program again under dbus-run-session with an environment variable set, and the inner
 * run does the checks on that private bus. There a fake service registers under the real service's
 * name before the inhibitor is made, and keeps the list of cookies not yet returned. Requests and
 * replies travel through the event loop, so the test pumps events until the expected state is
 * reached or a deadline passes.
 */
#include "player/screen_saver_inhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's screensaver service on a private session bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Cookies handed out and not yet returned; empty means nothing holds the screensaver off.
    QList<uint> held;
    int calls = 0;
public slots:
    // Slot names and parameter types become the D-Bus method's name and signature, so renaming or
    // retyping them breaks the call. The first cookie is 42, since _next starts at 41 and is
    // raised before use.
    uint Inhibit(const QString&, const QString&) {
        ++calls;
        held.append(++_next);
        return _next;
    }
    void UnInhibit(uint cookie) { held.removeAll(cookie); }

private:
    uint _next = 41;
};

// Processes events while it waits, because the fake service answers from this same thread and a
// plain sleep would leave it silent. It gives up after five seconds; the last call to done()
// reports a condition that came true in the final pass.
template <typename Done> bool waitFor(Done done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(ScreenSaver, HeldWhilePlayingAndReleasedAfter) {
    // The variable is set for the child alone: without it this run is the outer one, which
    // launches the child and returns, so the checks below are not reached twice.
    if (qEnvironmentVariableIsEmpty("ORV_SCREENSAVER_CHILD")) {
        const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (session.isEmpty())
            GTEST_SKIP() << "dbus-run-session is not installed";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Drops the inherited bus address so that the child depends on the bus dbus-run-session
        // starts, not on the desktop's own.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("ORV_SCREENSAVER_CHILD"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(session, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=ScreenSaver.HeldWhilePlaying*")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // Exit code 0 is not enough, since a run whose filter matched no test, or whose test was
        // skipped, also ends with 0. The summary line proves that one test ran and passed.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeScreenSaver fake;
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    // ExportAllSlots is what makes Inhibit and UnInhibit callable over the bus; the interface name
    // comes from the class info on the fake.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fake,
                                   QDBusConnection::ExportAllSlots));

    ScreenSaverInhibitor inhibitor;
    inhibitor.setActive(true);
    inhibitor.setActive(true); // a repeated start asks once
    ASSERT_TRUE(waitFor([&] { return inhibitor.isInhibiting(); }));
    EXPECT_EQ(fake.held.size(), 1);

    inhibitor.setActive(false);
    // isInhibiting() must turn false at once, without waiting for the bus. The service learns of
    // the release later, hence the wait on the next line.
    EXPECT_FALSE(inhibitor.isInhibiting());
    EXPECT_TRUE(waitFor([&] { return fake.held.isEmpty(); }));

    // Stopped before the service answered: the late inhibition is handed straight back.
    inhibitor.setActive(true);
    inhibitor.setActive(false);
    // The call count is needed: before the second request arrives, held is already empty and
    // nothing is inhibited, so without it the wait would succeed at once and prove nothing.
    EXPECT_TRUE(waitFor([&] { return fake.calls == 2 && fake.held.isEmpty() && !inhibitor.isInhibiting(); }));
}

#include "screen_saver_test.moc"
