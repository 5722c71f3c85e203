#include "sync/sync_payload_coder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace pelko {

QString syncPayloadDateText(Date date)
{
    // Whole seconds, rounded down: two dates within the same second give the same text.
    const double seconds = std::floor(date.timeIntervalSince1970());
    // Qt::UTC, not a UTC time zone: only a Qt::UTC date-time is written with "Z" rather than "+00:00".
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC).toString(Qt::ISODate);
}

std::optional<Date> readSyncPayloadDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    if (parsed.timeSpec() == Qt::LocalTime) // no zone written: the payload's times are UTC
        parsed.setTimeZone(QTimeZone::utc());
    return Date::fromUnixSeconds(double(parsed.toMSecsSinceEpoch()) / 1000.0);
}

JsonDateCoding syncPayloadDateCoding()
{
    return {[](Date date) { return JsonValue(syncPayloadDateText(date)); }, readSyncPayloadDate};
}

std::optional<QByteArray> encodeSyncPayload(const JsonValue &value)
{
    return writeJson(value, JsonWriteOptions{.sortedKeys = true, .escapeSlashes = true});
}

std::optional<QString> contentHash(const JsonValue &value)
{
    const std::optional<QByteArray> bytes = encodeSyncPayload(value);
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace pelko
