#pragma once

#include "player/screen_saver_inhibitor.h"
#include "screens/player_controller.h"

#include <QObject>
#include <QQmlEngine>

// The player page's state object lives in orv_core (no Qt Quick there); this makes it a QML type
// of the application's module, created by PlayerScreen.qml.
struct PlayerControllerForeign {
    Q_GADGET
    QML_FOREIGN(PlayerController)
    QML_NAMED_ELEMENT(PlayerController)
};

struct ScreenSaverInhibitorForeign {
    Q_GADGET
    QML_FOREIGN(ScreenSaverInhibitor)
    QML_NAMED_ELEMENT(ScreenSaverInhibitor)
};
