#pragma once

// Diagnostics, one category per area, all silent by default: QT_LOGGING_RULES="orv.*.debug=true"
// turns them on. Nothing logged here carries credentials or panel addresses (see core/errors.h).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHolders) // orv.holders: state holders' loads
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)  // orv.player: the player page and its history writes
Q_DECLARE_LOGGING_CATEGORY(lcSearch)  // orv.search: the search screen's catalogue loads

// Logs the failure being handled, as dropped on purpose while doing `what`, under `category`
// (lcHolders() and so on). Call it only inside a catch block.
void logDroppedFailure(const QLoggingCategory& category, const char* what);
