/*
 * Registers the screens' state classes with QML through foreign wrappers, which keeps the
 * registration macros out of the classes themselves.
 */
#pragma once

// QML faces of the browsing screens' C++ state objects (module Orv).

#include "screens/browse_rules_object.h"
#include "screens/home_screen_state.h"
#include "screens/page_actions.h"
#include "screens/search_screen_state.h"

#include <QQmlEngine>

struct PageActionsForeign {
    Q_GADGET
    QML_FOREIGN(PageActions)
    QML_NAMED_ELEMENT(PageActions)
};

struct SearchScreenStateForeign {
    Q_GADGET
    QML_FOREIGN(SearchScreenState)
    QML_NAMED_ELEMENT(SearchScreenState)
};

// Without a name QML cannot create one, but can still use an instance that C++ hands it.
struct SearchResultModelForeign {
    Q_GADGET
    QML_FOREIGN(SearchResultModel)
    QML_ANONYMOUS
};

struct BrowseRulesForeign {
    Q_GADGET
    QML_FOREIGN(BrowseRules)
    QML_NAMED_ELEMENT(BrowseRules)
    QML_SINGLETON
};

struct HomeScreenStateForeign {
    Q_GADGET
    QML_FOREIGN(HomeScreenState)
    QML_NAMED_ELEMENT(HomeScreenState)
};
