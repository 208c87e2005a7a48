// The main window's memory through the application's preferences store: a place saved on a
// monitor that is gone comes back on the screen there is, and the place at quitting is kept.
#include "window_memory.h"

#include "config/window_placement.h"
#include "services/app_paths.h"
#include "services/preferences_store.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(WindowMemory, ComesBackOnAScreenAndKeepsThePlaceItQuitAt) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    setDataDirectoryOverride(data.path());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Saved on a second monitor far to the right, which is not there now.
    PreferencesStore::instance().setString(
        "window_geometry",
        WindowPlacement{QRect(screen.right() + 2000, 100, 500, 400), false, false}.toJson());

    {
        QQuickWindow window;
        window.setMinimumSize(QSize(200, 150));
        window.setGeometry(0, 0, 300, 200);
        window.show();
        rememberWindowGeometry(&window);
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.contains(window.geometry())) << window.x() << "," << window.y();
        EXPECT_EQ(window.size(), QSize(500, 400));

        window.setGeometry(10, 20, 420, 330);
        QCoreApplication::processEvents();
        // Quitting saves (the saving runs as the event loop ends).
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    const auto saved = PreferencesStore::instance().getString("window_geometry");
    ASSERT_TRUE(saved.has_value());
    const auto placement = WindowPlacement::fromJson(*saved);
    ASSERT_TRUE(placement.has_value()) << *saved;
    EXPECT_EQ(placement->geometry, QRect(10, 20, 420, 330));
    EXPECT_FALSE(placement->fullScreen);
}
