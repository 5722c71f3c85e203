#pragma once
// One signed-in device of the account, as GET /v1/account/devices lists it. Only the id is required (a number or a
// text); the describing fields fall back to empty and a missing or unreadable activity time to none.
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
};

} // namespace pelko
