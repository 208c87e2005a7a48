/*
 * Restores a window's saved placement and saves it again when the application quits. A state
 * object tracks the window's last windowed geometry through its move, resize and visibility
 * signals, and the quit handler stores that geometry with the current full-screen and maximised
 * flags. A failure in the preferences store is swallowed on both paths, so it costs only the
 * placement.
 */
#include "window_memory.h"

#include "config/window_placement.h"
#include "services/preferences_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

namespace {

constexpr const char* storeKey = "window_geometry";

std::optional<WindowPlacement> loadPlacement() {
    try {
        const auto text = PreferencesStore::instance().getString(storeKey);
        return text ? WindowPlacement::fromJson(*text) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

void savePlacement(const WindowPlacement& placement) {
    try {
        PreferencesStore::instance().setString(storeKey, placement.toJson());
    } catch (...) {
        // The window simply opens at its default place next time.
    }
}

std::vector<QRect> availableScreens() {
    std::vector<QRect> areas;
    // The primary screen goes first in the list, and the loop skips it so that it appears once.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.push_back(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.push_back(screen->availableGeometry());
    return areas;
}

// The geometry the window had when last shown as a normal window: a full-screen or maximised
// window's own geometry is the screen's, not the one to come back to.
struct NormalGeometry : QObject {
    QPointer<QQuickWindow> window;
    QRect normal;

    void track() {
        if (window && window->visibility() == QWindow::Windowed)
            normal = window->geometry();
    }
};

} // namespace

void rememberWindowGeometry(QQuickWindow* window) {
    if (!window)
        return;
    auto* state = new NormalGeometry;
    // The window owns the state, and the state is the context of the connections below, so they
    // end with it.
    state->setParent(window);
    state->window = window;

    if (const auto saved = loadPlacement()) {
        // When no place is found the geometry stays as it is, but the saved full-screen or
        // maximised state is still applied.
        if (const auto placed = placeOnScreens(saved->geometry, availableScreens(), window->minimumSize()))
            window->setGeometry(*placed);
        if (saved->fullScreen)
            window->showFullScreen();
        else if (saved->maximized)
            window->showMaximized();
    }
    // Gives normal a value before any signal arrives, since track skips a window that is not in
    // windowed state.
    state->normal = window->geometry();

    for (auto signal :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        QObject::connect(window, signal, state, [state] { state->track(); });
    QObject::connect(window, &QWindow::visibilityChanged, state, [state] { state->track(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, state, [state] {
        if (!state->window)
            return;
        const auto visibility = state->window->visibility();
        // With normal at 800x600 and the window maximised at quit, this saves the 800x600
        // rectangle with fullScreen false and maximized true.
        savePlacement({state->normal, visibility == QWindow::FullScreen, visibility == QWindow::Maximized});
    });
}
