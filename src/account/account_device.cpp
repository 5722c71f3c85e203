/*
 * Reads one device from a JSON object, failing only when the id is unusable and letting the other
 * fields fall back.
 */
#include "account/account_device.h"

#include "core/internet_date.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

AccountDecoding<AccountDevice> AccountDevice::fromJson(const QJsonObject &object, AccountDateRule)
{
    const auto text = [&object](const QString &key) {
        const QJsonValue value = object.value(key);
        return value.isString() ? value.toString() : QString();
    };
    AccountDevice device;
    const QJsonValue id = object.value(u"id"_s);
    if (id.isString()) {
        // Whole numbers below 2^53 are accepted, where a double is still exact and the cast to
        // `qint64` is in range: 42 becomes "42", while 42.5 is refused.
        device.id = id.toString();
    } else if (id.isDouble() && std::trunc(id.toDouble()) == id.toDouble()
               && std::abs(id.toDouble()) < 9007199254740992.0) {
        device.id = QString::number(qint64(id.toDouble()));
    } else {
        return std::unexpected(u"missing \"id\""_s);
    }
    device.device = text(u"device"_s);
    device.system = text(u"system"_s);
    device.app = text(u"app"_s);
    device.label = text(u"label"_s);
    device.location = text(u"location"_s);
    device.lastActive = parseInternetDateTime(text(u"last_active_at"_s));
    // Only a JSON true counts; 1, "true" or a missing key give false.
    device.current = object.value(u"current"_s) == QJsonValue(true);
    return device;
}

} // namespace pelko
