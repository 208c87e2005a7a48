#pragma once

// QML faces of the widgets' C++ rules (module Orv.Core, read by the widgets).

#include "widgets/display_rules_object.h"

#include <QQmlEngine>

struct DisplayRulesForeign {
    Q_GADGET
    QML_FOREIGN(DisplayRules)
    QML_NAMED_ELEMENT(DisplayRules)
    QML_SINGLETON
};
