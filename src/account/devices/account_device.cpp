/*
 * Builds one device row from a JSON object and derives the texts and symbol shown for it. Parsing
 * fails only over the id; other fields degrade to empty, and the display methods count on that by
 * passing over empty strings. The caller supplies the current time, so one moment can serve a
 * whole list.
 */
#include "account/devices/account_device.h"

#include "core/bilingual_text.h"
#include "core/internet_date.h"
#include "core/relative_date_text.h"

#include <QStringList>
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
    // From 2^53 up a double no longer holds every whole number, so two different ids could read as
    // the same one; the bound also keeps the cast to qint64 in range.
    if (id.isDouble() && std::trunc(id.toDouble()) == id.toDouble()
        && std::abs(id.toDouble()) < 9007199254740992.0) {
        device.id = QString::number(qint64(id.toDouble()));
    } else if (id.isString()) {
        device.id = id.toString();
    } else {
        return std::unexpected(u"missing \"id\""_s);
    }
    device.device = text(u"device"_s);
    device.system = text(u"system"_s);
    device.app = text(u"app"_s);
    device.label = text(u"label"_s);
    device.location = text(u"location"_s);
    device.lastActive = parseInternetDateTime(text(u"last_active_at"_s));
    device.current = object.value(u"current"_s) == QJsonValue(true);
    return device;
}

QString AccountDevice::displayName() const
{
    if (!device.isEmpty())
        return device;
    if (!label.isEmpty())
        return label;
    return bilingualText(u"未知设备"_s, u"Unknown device"_s);
}

bool AccountDevice::isMobile() const
{
    static const QStringList kMarks{u"iphone"_s, u"ipad"_s, u"android"_s, u"phone"_s, u"pixel"_s, u"galaxy"_s};
    // Lowered because the marks are lower case and contains() is case-sensitive; the space keeps a
    // mark from forming across the end of one field and the start of the next.
    const QString haystack = (device + u' ' + system).toLower();
    for (const QString &mark : kMarks) {
        if (haystack.contains(mark))
            return true;
    }
    return false;
}

QString AccountDevice::symbolName() const
{
    return isMobile() ? u"iphone"_s : u"laptopcomputer"_s;
}

QString AccountDevice::activityText(Date now) const
{
    if (!lastActive)
        return QString();
    // 119 seconds still reads as active now; exactly 120 goes on to the relative phrase.
    if (now.timeIntervalSince(*lastActive) < kActiveNowSeconds)
        return bilingualText(u"刚刚活跃"_s, u"Active now"_s);
    const QString phrase = relativeDateText(*lastActive, now);
    return bilingualText(u"最后活跃："_s + phrase, LocalizedText(u"Last active %@"_s, {phrase}));
}

QString AccountDevice::detailLine(Date now) const
{
    QStringList parts{system, app, location};
    if (!current)
        parts << activityText(now);
    // Must come before the join, or an empty field would leave a doubled separator: "Linux", ""
    // and "Oslo" on the current device give "Linux · Oslo".
    parts.removeAll(QString());
    return parts.join(u" · "_s);
}

} // namespace pelko
