/*
 * Defines the log categories with an info threshold, which keeps debug lines off until a rule
 * enables them, and writes dropped failures as such lines.
 */
#include "core/logging.h"

#include "core/errors.h"

#include <exception>

Q_LOGGING_CATEGORY(lcHolders, "orv.holders", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "orv.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSearch, "orv.search", QtInfoMsg)

void logDroppedFailure(const QLoggingCategory& category, const char* what) {
    if (category.isDebugEnabled())
        qCDebug(category).noquote() << what << "failed:"
                                    << QString::fromStdString(errorText(std::current_exception()));
}
