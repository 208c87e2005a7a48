/*
 * Exposes the cursor, grid model and search classes to QML under their C++ names through wrapper
 * structs, so the registration macros sit here rather than in the classes.
 */
#pragma once

// QML face of the guide screen's rows (module Orv).

#include "screens/guide_cursor.h"
#include "screens/guide_grid_model.h"
#include "screens/programme_search.h"

#include <QQmlEngine>

struct GuideCursorForeign {
    Q_GADGET
    QML_FOREIGN(GuideCursor)
    QML_NAMED_ELEMENT(GuideCursor)
};

struct GuideGridModelForeign {
    Q_GADGET
    QML_FOREIGN(GuideGridModel)
    QML_NAMED_ELEMENT(GuideGridModel)
};

struct ProgrammeSearchForeign {
    Q_GADGET
    QML_FOREIGN(ProgrammeSearch)
    QML_NAMED_ELEMENT(ProgrammeSearch)
};
