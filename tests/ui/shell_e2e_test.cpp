// The application as it starts (same module, holders and settings as main) against the real
// demo panel on loopback: sign in through the login screen, reach the home screen, disconnect
// from the settings tab and land on the login screen again.
#include "app_setup.h"
#include "panel_server.h"
#include "qml_modules.h"
#include "services/app_paths.h"
#include "services/config_settings.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

QString rootScreenType(QQuickWindow* window) {
    QQuickItem* loader = findItem(window->contentItem(), QStringLiteral("rootScreen"));
    if (!loader)
        return {};
    auto* item = loader->property("item").value<QQuickItem*>();
    return item ? QString::fromLatin1(item->metaObject()->className()) : QString();
}

bool clickItem(QQuickWindow* window, const QString& name) {
    QQuickItem* item = findItem(window->contentItem(), name);
    if (!item || !item->isVisible() || !item->isEnabled())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

} // namespace

class ShellEndToEnd : public QObject {
    Q_OBJECT

    static int modeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

private slots:
    void signInReachHomeAndDisconnect() {
        // A session whose umask lets others read new files: the data folder must stay private.
        ::umask(022);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        setDataDirectoryOverride(data.path());

        PanelServer panel;
        ConfigSettings settings;
        settings.baseUrl = panel.baseUrl() + "/v1";
        settings.project = "demo";
        settings.apiKey = "demo";
        setCurrentConfigSettings(settings);

        QQmlApplicationEngine engine;
        prepareApplication(engine, data.path());
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orv/AppWindow.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Orv Player"));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QTRY_VERIFY_WITH_TIMEOUT(rootScreenType(window).startsWith(QLatin1String("LoginScreen")), 10000);
        // The button turns on once the configuration with the demo portal has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(
            findItem(window->contentItem(), QStringLiteral("connectButton")) &&
                findItem(window->contentItem(), QStringLiteral("connectButton"))->isEnabled(),
            15000);

        QQuickItem* username = findItem(window->contentItem(), QStringLiteral("usernameField"));
        QQuickItem* password = findItem(window->contentItem(), QStringLiteral("passwordField"));
        QVERIFY(username && password);
        // The username is trimmed; a password is sent exactly as typed.
        QQmlProperty::write(username, QStringLiteral("text"), QStringLiteral(" demo "));
        QQmlProperty::write(password, QStringLiteral("text"), QStringLiteral("demo"));
        QVERIFY(clickItem(window, QStringLiteral("connectButton")));

        QTRY_VERIFY_WITH_TIMEOUT(rootScreenType(window).startsWith(QLatin1String("HomeScreen")), 20000);

        // Settings is the last tab; the window is wide, so the side rail shows it.
        QTRY_VERIFY_WITH_TIMEOUT(clickItem(window, QStringLiteral("sideNavItem4")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            findItem(window->contentItem(), QStringLiteral("activeConnection")) &&
                findItem(window->contentItem(), QStringLiteral("activeConnection"))->isVisible(),
            5000);
        // The server this first login saved is listed in Settings at once.
        QTRY_VERIFY_WITH_TIMEOUT(
            findItem(window->contentItem(), QStringLiteral("savedServersSection")) &&
                findItem(window->contentItem(), QStringLiteral("savedServersSection"))->isVisible(),
            10000);
        QVERIFY(clickItem(window, QStringLiteral("disconnectButton")));

        QTRY_VERIFY_WITH_TIMEOUT(rootScreenType(window).startsWith(QLatin1String("LoginScreen")), 10000);
        // The saved server survives the disconnect and is offered on the login screen.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(window->contentItem(), QStringLiteral("savedServer0")), 10000);

        // Everything the run left in the data folder (store, journal, key file, picture cache) is
        // the user's alone.
        QCOMPARE(modeOf(data.path()), 0700);
        QDirIterator it(data.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.isDir()) {
                QCOMPARE(modeOf(info.filePath()), 0700);
            } else {
                ++files;
                QVERIFY2(modeOf(info.filePath()) == 0600, qPrintable(info.filePath()));
            }
        }
        QVERIFY(files >= 3); // at least the store, its journal and the key file
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-e2e"));
    ShellEndToEnd test;
    const int failures = QTest::qExec(&test, argc, argv);
    // The application's preferences store is a function-local static that outlives the
    // application object and crashes in its destructor at exit; leave without running static
    // destructors so that the test's own result is what counts.
    std::fflush(nullptr);
    std::_Exit(failures);
}

#include "shell_e2e_test.moc"
