#pragma once

// Drives the real application (same module, holders and settings as main) against a demo panel
// on loopback: finding items by objectName, clicking them, signing in and reading the page on
// top of the navigation stack. Shared by the end-to-end tests, the window benchmarks and the
// screenshot program.

#include "../support/test_panel.h"
#include "../support/window_focus.h"
#include "app_setup.h"
#include "build_tree.h"
#include "panel_server.h"
#include "services/app_paths.h"
#include "services/config_settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace app_driver {

inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// Visible means drawn: the item and every ancestor are visible.
inline QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findVisible(child, name))
            return found;
    return nullptr;
}

inline QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline bool click(QQuickWindow* window, QQuickItem* item) {
    if (!item || !item->isVisible() || !item->isEnabled())
        return false;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

inline bool clickNamed(QQuickWindow* window, const QString& name) {
    return click(window, findVisible(window->contentItem(), name));
}

// Points the application at `panel`'s configuration document and keeps its files in `dataDir`.
inline void useDemoPanel(const PanelServer& panel, const QString& dataDir) {
    setDataDirectoryOverride(dataDir);
    ConfigSettings settings;
    settings.baseUrl = panel.configBaseUrl();
    settings.project = PanelServer::configProject;
    settings.apiKey = "demo";
    setCurrentConfigSettings(settings);
}

// The application's window, as main starts it.
struct RunningApp {
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    bool start(const QString& dataDir, QSize size = QSize(1280, 800)) {
        prepareApplication(engine, dataDir);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orv/AppWindow.qml")));
        if (engine.rootObjects().size() != 1)
            return false;
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!window)
            return false;
        window->resize(size);
        return QTest::qWaitForWindowExposed(window);
    }

    QQuickItem* root() const { return window->contentItem(); }
    QQuickItem* find(const QString& name) const { return findVisible(root(), name); }

    // The class name of the screen the root switch shows ("LoginScreen_QMLTYPE_..." and so on).
    QString rootScreenType() const {
        QQuickItem* loader = findItem(root(), QStringLiteral("rootScreen"));
        auto* item = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
        return item ? QString::fromLatin1(item->metaObject()->className()) : QString();
    }

    // The page on top of the navigation stack.
    QQuickItem* topPage() const {
        QQuickItem* stack = findItem(root(), QStringLiteral("appStack"));
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }
    QString topPageType() const {
        QQuickItem* page = topPage();
        return page ? QString::fromLatin1(page->metaObject()->className()) : QString();
    }
    // Settled: the page on top and no transition running.
    bool stackBusy() const {
        QQuickItem* stack = findItem(root(), QStringLiteral("appStack"));
        return stack && stack->property("busy").toBool();
    }

    // Signs in with the demo portal's account and waits for the home screen.
    bool signIn(const QString& user = QStringLiteral("demo"),
                const QString& password = QStringLiteral("demo")) {
        if (!QTest::qWaitFor([&] { return rootScreenType().startsWith(QLatin1String("LoginScreen")); },
                             15000))
            return false;
        // The button turns on once the configuration with the demo portal has arrived.
        if (!QTest::qWaitFor(
                [&] {
                    QQuickItem* button = find(QStringLiteral("connectButton"));
                    return button && button->isEnabled();
                },
                15000))
            return false;
        QQuickItem* username = find(QStringLiteral("usernameField"));
        QQuickItem* passwordField = find(QStringLiteral("passwordField"));
        if (!username || !passwordField)
            return false;
        QQmlProperty::write(username, QStringLiteral("text"), user);
        QQmlProperty::write(passwordField, QStringLiteral("text"), password);
        if (!clickNamed(window, QStringLiteral("connectButton")))
            return false;
        return QTest::qWaitFor([&] { return rootScreenType().startsWith(QLatin1String("HomeScreen")); },
                               30000);
    }

    // Shows a home tab ("live", "vod", "series", "search", "settings") through the side rail or
    // the bottom bar, whichever the width gives.
    bool openTab(const QString& key) {
        static const QStringList order = {QStringLiteral("live"), QStringLiteral("vod"),
                                          QStringLiteral("series"), QStringLiteral("search"),
                                          QStringLiteral("settings")};
        const int index = int(order.indexOf(key));
        const QString pageName = QStringLiteral("page_") + key;
        if (QQuickItem* page = findItem(root(), pageName); page && page->isVisible())
            return true;
        if (!clickNamed(window, QStringLiteral("sideNavItem%1").arg(index)) &&
            !clickNamed(window, QStringLiteral("bottomNavCell%1").arg(index)))
            return false;
        return QTest::qWaitFor(
            [&] {
                QQuickItem* page = findItem(root(), pageName);
                return page && page->isVisible();
            },
            5000);
    }
};

// The application signed in to a demo panel of its own, with a data folder of its own: how every
// journey and screenshot program starts.
struct SignedInApp {
    explicit SignedInApp(PanelOptions options = {}) : panel(std::move(options)) {
        useDemoPanel(panel, data.path());
    }
    // Opens the window at `size` and signs in; false when the home screen is not reached.
    bool start(QSize size = QSize(1280, 800)) {
        return data.isValid() && app.start(data.path(), size) && app.signIn();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(app.window, Qt::Key(key), modifiers);
    }
    // Waits until the page on top is of `type` and settled.
    bool onPage(const char* type, int timeout = 15000) {
        return QTest::qWaitFor(
            [&] { return app.topPageType().startsWith(QLatin1String(type)) && !app.stackBusy(); }, timeout);
    }

    QTemporaryDir data;
    PanelServer panel;
    RunningApp app;
};

// What a screenshot program does first, as main does (OpenGL, the application object, the C
// numeric locale libmpv needs), with the folder for its pictures from its first argument.
class ShotsProgram {
public:
    ShotsProgram(int& argc, char** argv, const char* program)
        : _openGl(useOpenGl()), _application(argc, argv) {
        std::setlocale(LC_NUMERIC, "C");
        QCoreApplication::setApplicationName(QStringLiteral("orv-player-shots"));
        if (argc < 2) {
            std::fprintf(stderr, "usage: %s OUT_DIR\n", program);
            std::_Exit(2);
        }
        _outDir = QString::fromLocal8Bit(argv[1]);
        QDir().mkpath(_outDir);
    }
    const QString& outDir() const { return _outDir; }

    // The application at `size`, signed in to a panel made with `options`; ends the program when
    // the home screen is not reached.
    SignedInApp& signIn(PanelOptions options, QSize size) {
        _run = std::make_unique<SignedInApp>(std::move(options));
        if (!_run->start(size)) {
            std::fprintf(stderr, "the application did not reach the home screen\n");
            std::_Exit(1);
        }
        return *_run;
    }

private:
    static bool useOpenGl() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        return true;
    }
    bool _openGl;
    QGuiApplication _application;
    QString _outDir;
    std::unique_ptr<SignedInApp> _run;
};

// Types `text` into the item that has the focus, one key at a time.
inline void typeText(QQuickWindow* window, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The main of an end-to-end program: the window on OpenGL (the video item needs it), the C
// numeric locale (libmpv needs it), then the test object's slots. The application's preferences
// store is a function-local static that outlives the application object and crashes in its
// destructor at exit, so the program leaves without running static destructors and the test's
// own result is what counts.
template <typename Test>
[[noreturn]] void runEndToEnd(int argc, char** argv,
                              const QString& applicationName = QStringLiteral("orv-player-e2e")) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(applicationName);
    Test test;
    const int failures = QTest::qExec(&test, argc, argv);
    std::fflush(nullptr);
    std::_Exit(failures);
}

} // namespace app_driver
