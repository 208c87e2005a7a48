#pragma once

// QML face of the login form's rules (module Orv).

#include "screens/login_form.h"

#include <QQmlEngine>

struct LoginFormForeign {
    Q_GADGET
    QML_FOREIGN(LoginForm)
    QML_NAMED_ELEMENT(LoginForm)
};
