#pragma once

class QQuickWindow;

// The main window comes back with the size, position and full-screen state it had when the
// program last ended (kept in the preferences store), placed on the screens there are now.
// Call once, right after the window is created; it saves again when the application quits.
// Best effort: a store that cannot be read or written leaves the window as the QML made it.
void rememberWindowGeometry(QQuickWindow* window);
