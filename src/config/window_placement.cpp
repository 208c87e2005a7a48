/*
 * Saves a window placement as JSON, reads it back strictly, and fits the saved rectangle onto the
 * current screens. Reading and placing both answer with nothing when their input is unusable, so a
 * caller can keep the window it has.
 */
#include "config/window_placement.h"

#include <nlohmann/json.hpp>

#include <algorithm>

std::string WindowPlacement::toJson() const {
    nlohmann::ordered_json json{{"x", geometry.x()},         {"y", geometry.y()},
                                {"width", geometry.width()}, {"height", geometry.height()},
                                {"fullScreen", fullScreen},  {"maximized", maximized}};
    return json.dump();
}

std::optional<WindowPlacement> WindowPlacement::fromJson(const std::string& text) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and fails the
    // next test.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto number = [&](const char* key) -> std::optional<int> {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number_integer())
            return std::nullopt;
        const auto value = it->get<long long>();
        // The bound keeps the conversion to int exact and the later edge arithmetic far from
        // overflow.
        if (value < -1'000'000 || value > 1'000'000)
            return std::nullopt;
        return int(value);
    };
    // Unlike the numbers, a missing or mistyped flag does not reject the record; it reads as
    // false.
    const auto flag = [&](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_boolean() && it->get<bool>();
    };
    const auto x = number("x"), y = number("y"), width = number("width"), height = number("height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowPlacement{QRect(*x, *y, *width, *height), flag("fullScreen"), flag("maximized")};
}

std::optional<QRect> placeOnScreens(const QRect& saved, const std::vector<QRect>& screens, QSize minimum) {
    if (saved.isEmpty() || screens.empty())
        return std::nullopt;
    const QRect* target = nullptr;
    long long best = 0;
    for (const QRect& screen : screens) {
        const QRect common = screen.intersected(saved);
        const long long area = common.isEmpty() ? 0 : (long long)common.width() * common.height();
        // Strictly greater, so on equal overlap the earlier screen wins, and a screen without
        // overlap is never chosen.
        if (area > best) {
            best = area;
            target = &screen;
        }
    }
    const bool onAScreen = target != nullptr;
    if (!onAScreen)
        target = &screens.front();

    // The screen limit is applied last and so beats the minimum: a saved width of 800 with a
    // minimum of 1024 becomes 1024 on a 1920 screen, but 900 on a 900 one.
    const QSize size(std::min(std::max(saved.width(), minimum.width()), target->width()),
                     std::min(std::max(saved.height(), minimum.height()), target->height()));
    if (!onAScreen) {
        QRect centred(QPoint(0, 0), size);
        centred.moveCenter(target->center());
        return centred;
    }
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919 an 800 wide
    // window may start at 1120 at most, so a saved 1500 becomes 1120. The size already fits, which
    // keeps the clamp's bounds in order.
    const int x = std::clamp(saved.x(), target->left(), target->right() - size.width() + 1);
    const int y = std::clamp(saved.y(), target->top(), target->bottom() - size.height() + 1);
    return QRect(QPoint(x, y), size);
}
