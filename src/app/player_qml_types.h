#pragma once

#include "screens/player_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The player page's state object lives in orv_core (no Qt Quick there); this makes it a QML type
// of the application's module, created by PlayerScreen.qml.
struct PlayerControllerForeign {
    Q_GADGET
    QML_FOREIGN(PlayerController)
    QML_NAMED_ELEMENT(PlayerController)
};
