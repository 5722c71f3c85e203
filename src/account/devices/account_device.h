#pragma once
// One signed-in device of the account, as GET /v1/account/devices lists it, and the texts and symbol of its row.
// Only the id is required (a whole number or a text); the describing fields fall back to empty, an activity time
// in neither internet form to none, and "current" is true only for a JSON true.
#include "account/account_json_reader.h"
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

struct AccountDevice {
    QString id;
    QString device;
    QString system;
    QString app;
    QString label;
    QString location;
    std::optional<Date> lastActive;
    bool current = false; // the device that asked

    static AccountDecoding<AccountDevice> fromJson(const QJsonObject &object, AccountDateRule rule);
    bool operator==(const AccountDevice &) const = default;

    // Below this many seconds since the last activity (or with one in the future) the device counts as active now.
    static constexpr double kActiveNowSeconds = 120;

    // `device`, else `label`, else "未知设备" / "Unknown device"; spaces count as text.
    QString displayName() const;
    // A phone or tablet by its name and system; such a row shows the symbol "iphone", any other "laptopcomputer".
    bool isMobile() const;
    QString symbolName() const;
    // "Active now", "Last active 3 hours ago", "最后活跃：3小时前"; empty without an activity time.
    QString activityText(Date now) const;
    // The system, app, place and (for another device only) the activity, the empty ones left out, joined by " · ".
    QString detailLine(Date now) const;
};

} // namespace pelko
