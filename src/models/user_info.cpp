/*
 * Reads the account details from the login answer and words the expiry date for display.
 */
#include "models/user_info.h"

#include "core/panel_json.h"

#include <QDateTime>

UserInfo UserInfo::fromJson(panel_json::Object json) {
    using namespace panel_json;
    return UserInfo(text(json, "username"), text(json, "status"), text(json, "exp_date"),
                    text(json, "active_cons", "0"), text(json, "max_connections", "1"));
}

// Empty, "0" and "null" mean no expiry. Other text that is not an integer is shown unchanged.
std::string UserInfo::expiryDisplay() const {
    if (_expDate.empty() || _expDate == "0" || _expDate == "null")
        return "Unlimited";
    const auto seconds = panel_json::parseInteger(_expDate);
    if (!seconds)
        return _expDate;
    // Seconds since 1970 become a local calendar day: "86400" shows as "2/1/1970" where local time
    // is UTC.
    const QDate date = QDateTime::fromSecsSinceEpoch(*seconds, Qt::LocalTime).date();
    // A time far outside the calendar's range is shown as the panel sent it.
    if (!date.isValid())
        return _expDate;
    return std::to_string(date.day()) + "/" + std::to_string(date.month()) + "/" +
           std::to_string(date.year());
}
