// Sign in, open Settings through the side rail and disconnect, by key events only, against the
// demo panel, at a television's and a laptop's window size. After every key the test checks which
// item has the active focus and that it shows the focus ring.
#include "app_driver.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QtTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(OrvPlugin)

using namespace app_driver;

namespace {

QQuickItem* focused(const RunningApp& app) {
    return app.window->activeFocusItem();
}

QString focusedName(const RunningApp& app) {
    QQuickItem* item = focused(app);
    return item ? item->objectName() : QString();
}

// Drawn: the item and every ancestor visible.
bool drawn(QQuickItem* item) {
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (!up->isVisible())
            return false;
    return item != nullptr;
}

// The focus ring inside the item is showing (it is the child with a `shown` property).
bool ringShown(QQuickItem* item) {
    if (!item)
        return false;
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        const QVariant shown = child->property("shown");
        if (shown.isValid() && shown.toBool() && child->isVisible())
            return true;
        if (ringShown(child))
            return true;
    }
    return false;
}

// The name a screen reader is given for the item.
QString accessibleName(QQuickItem* item) {
    QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The label of the side-rail tab that has the focus, or an empty text.
QString focusedTabLabel(const RunningApp& app) {
    QQuickItem* item = focused(app);
    QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!accessible || accessible->role() != QAccessible::PageTab)
        return {};
    return accessible->text(QAccessible::Name);
}

} // namespace

class KeysEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void loginSettingsDisconnect_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }

    void loginSettingsDisconnect() {
        QFETCH(QSize, size);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        PanelServer panel(PanelOptions{.channels = 20, .movies = 6, .series = 3, .guideDays = 1});
        useDemoPanel(panel, data.path());

        RunningApp app;
        QVERIFY(app.start(data.path(), size));
        QTRY_VERIFY_WITH_TIMEOUT(app.rootScreenType().startsWith(QLatin1String("LoginScreen")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(app.find(QStringLiteral("connectButton")) &&
                                     app.find(QStringLiteral("connectButton"))->isEnabled(),
                                 15000);

        // Login: the username field has the focus and its ring.
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(app), QStringLiteral("usernameField"), 5000);
        QVERIFY(ringShown(focused(app)));
        typeText(app.window, QStringLiteral("demo"));
        QTest::keyClick(app.window, Qt::Key_Down);
        QTRY_COMPARE(focusedName(app), QStringLiteral("passwordField"));
        QVERIFY(ringShown(focused(app)));
        typeText(app.window, QStringLiteral("demo"));
        QTest::keyClick(app.window, Qt::Key_Down);
        QTRY_COMPARE(focusedName(app), QStringLiteral("connectButton"));
        QVERIFY(ringShown(focused(app)));
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.rootScreenType().startsWith(QLatin1String("HomeScreen")), 30000);

        // Home: something drawn has the focus. Left reaches the side rail (from the content, or
        // staying there), Down walks it to Settings, Return opens that tab.
        QTRY_VERIFY_WITH_TIMEOUT(drawn(focused(app)) && focused(app) != app.root(), 10000);
        for (int i = 0; i < 8 && focusedTabLabel(app).isEmpty(); ++i) {
            QTest::keyClick(app.window, Qt::Key_Left);
            QTest::qWait(30);
        }
        QVERIFY2(!focusedTabLabel(app).isEmpty(), qPrintable(focusedName(app)));
        for (int i = 0; i < 8 && focusedTabLabel(app) != QLatin1String("Settings"); ++i) {
            QTest::keyClick(app.window, Qt::Key_Down);
            QVERIFY2(drawn(focused(app)) && ringShown(focused(app)), qPrintable(focusedName(app)));
        }
        QCOMPARE(focusedTabLabel(app), QStringLiteral("Settings"));
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY(findItem(app.root(), QStringLiteral("page_settings"))->isVisible());
        // Right enters the page, unless Return already did.
        if (!focusedTabLabel(app).isEmpty())
            QTest::keyClick(app.window, Qt::Key_Right);
        QTRY_COMPARE(focusedName(app), QStringLiteral("disconnectButton"));
        QVERIFY(drawn(focused(app)) && ringShown(focused(app)));
        QCOMPARE(accessibleName(focused(app)), QStringLiteral("Disconnect"));

        // Down walks the page's buttons and Up comes back; Return disconnects.
        QTest::keyClick(app.window, Qt::Key_Down);
        QTRY_COMPARE(focusedName(app), QStringLiteral("deleteServer"));
        QVERIFY(drawn(focused(app)) && ringShown(focused(app)));
        QTest::keyClick(app.window, Qt::Key_Up);
        QTRY_COMPARE(focusedName(app), QStringLiteral("disconnectButton"));
        QTest::keyClick(app.window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app.rootScreenType().startsWith(QLatin1String("LoginScreen")), 15000);

        // Back on the login screen: the server this login saved has the focus; Up climbs to
        // Connect, the password and the username field.
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(app), QStringLiteral("savedServer0"), 10000);
        QVERIFY(drawn(focused(app)) && ringShown(focused(app)));
        for (const char* name : {"connectButton", "passwordField", "usernameField"}) {
            QTest::keyClick(app.window, Qt::Key_Up);
            QTRY_COMPARE(focusedName(app), QString::fromLatin1(name));
            QVERIFY(drawn(focused(app)) && ringShown(focused(app)));
        }
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("orv-player-e2e"));
    KeysEndToEnd test;
    const int failures = QTest::qExec(&test, argc, argv);
    // As the other end-to-end programs: the preferences store outlives the application object.
    std::fflush(nullptr);
    std::_Exit(failures);
}

#include "keys_e2e_test.moc"
