// The application's own player page against the demo panel, in a real window, on the private
// session bus this program runs under (dbus-run-session): while a demo film plays the desktop's
// media widget (playerctl) shows it and drives it; Settings shows the build's version; leaving
// the page takes the media controls away.
#include "app_driver.h"
#include "qml_modules.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace app_driver;

namespace {

const QString busName = QStringLiteral("org.mpris.MediaPlayer2.orvplayer");

// Runs a client to its end while the application keeps answering on the bus.
QString playerctl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=orvplayer")} + arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool nameOnBus() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value();
}

} // namespace

class MediaControlsEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void filmInTheDesktopsMediaWidget() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        QTemporaryDir data;
        QVERIFY(data.isValid());
        PanelServer panel(withDemoStreams({.channels = 5, .movies = 5, .series = 1}));
        if (!panel.mediaReady())
            QSKIP("the demo streams could not be made");
        useDemoPanel(panel, data.path());

        RunningApp app;
        QVERIFY(app.start(data.path()));
        QVERIFY(app.signIn());

        // The version line of Settings is the build's.
        QVERIFY(app.openTab(QStringLiteral("settings")));
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("page_settings")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(findTextItem(app.root(), QStringLiteral(ORV_VERSION)), 5000);

        QVERIFY(!nameOnBus());
        const auto& movie = panel.catalogue().movies.front();
        const QString url =
            QString::fromStdString(panel.baseUrl() + "/movie/demo/demo/" + std::to_string(movie.streamId) +
                                   "." + movie.containerExtension.value_or("mp4"));
        const QString poster = QString::fromStdString(panel.absolute(movie.iconPath));
        QQuickItem* stack = findItem(app.root(), QStringLiteral("appStack"));
        QVERIFY(stack);
        QQmlExpression push(
            app.engine.rootContext(), stack,
            QStringLiteral("push('qrc:/qt/qml/Orv/PlayerScreen.qml', { title: %1, url: %2, "
                           "isLive: false, artUrl: %3 })")
                .arg(quoted(QString::fromStdString(movie.name)), quoted(url), quoted(poster)));
        push.evaluate();
        QVERIFY2(!push.hasError(), qPrintable(push.error().toString()));
        QTRY_VERIFY_WITH_TIMEOUT(app.topPageType().startsWith(QLatin1String("PlayerScreen")), 10000);
        QObject* controller = app.topPage()->property("controller").value<QObject*>();
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(
            controller->property("isPlaying").toBool() || controller->property("hasError").toBool(), 30000);
        QVERIFY2(!controller->property("hasError").toBool(),
                 qPrintable(controller->property("error").toString()));

        QVERIFY(nameOnBus());
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
                 QString::fromStdString(movie.name));
        QCOMPARE(playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:artUrl")}), poster);
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Playing"));
        const QString all = playerctl({QStringLiteral("metadata")});
        std::printf("playerctl metadata while the film plays:\n%s\n", qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("demo/demo")), qPrintable(all));

        // The media key for play/pause reaches the page's player.
        playerctl({QStringLiteral("play-pause")});
        QTRY_VERIFY_WITH_TIMEOUT(!controller->property("isPlaying").toBool(), 10000);
        QCOMPARE(playerctl({QStringLiteral("status")}), QStringLiteral("Paused"));

        // Leaving the page (Stop is the desktop's back key) takes the media controls away.
        playerctl({QStringLiteral("stop")});
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.topPageType().startsWith(QLatin1String("PlayerScreen")) && !app.stackBusy(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!nameOnBus(), 10000);
    }

private:
    static QString quoted(const QString& text) {
        QString out = text;
        out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + out + QLatin1Char('\'');
    }
    static QQuickItem* findTextItem(QQuickItem* root, const QString& text) {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->property("text").toString() == text)
            return root;
        const auto children = root->childItems();
        for (QQuickItem* child : children)
            if (QQuickItem* found = findTextItem(child, text))
                return found;
        return nullptr;
    }
};

int main(int argc, char** argv) {
    runEndToEnd<MediaControlsEndToEnd>(argc, argv);
}

#include "media_controls_e2e_test.moc"
