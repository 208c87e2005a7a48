#pragma once

// Where the main window goes when the program starts again: the size, position and full-screen
// state it had when it closed, moved onto the screens there are now.

#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

struct WindowPlacement {
    QRect geometry; // the window's normal (not full-screen, not maximised) geometry
    bool fullScreen = false;
    bool maximized = false;

    // A small JSON object: {"x","y","width","height","fullScreen","maximized"}.
    std::string toJson() const;
    // None for anything that is not such an object with a positive size.
    static std::optional<WindowPlacement> fromJson(const std::string& text);
};

// `saved` moved onto the screens' available areas (the primary screen first): it stays on the
// screen it overlaps most, shrunk to fit and pulled fully inside it; a window that overlaps no
// screen (its monitor is gone) is centred on the primary screen. Never smaller than `minimum`
// unless the screen itself is. None without screens or with an empty `saved`.
std::optional<QRect> placeOnScreens(const QRect& saved, const std::vector<QRect>& screens, QSize minimum);
