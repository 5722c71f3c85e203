/*
 * Converts between internet date-time text and Date. Parsing reads fixed columns first, then an
 * optional fraction and the zone from a moving index, and refuses the text at the first mismatch.
 */
#include "core/internet_date.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <cmath>

namespace pelko {

namespace internet_date_detail {

// The value of `count` ASCII digits at `at`, or -1.
int digits(QStringView text, qsizetype at, int count)
{
    // Checked before any access, so a short text gives -1.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[at + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// False past the end, so callers need no length check.
bool charAt(QStringView text, qsizetype at, char16_t expected)
{
    return at < text.size() && text[at] == expected;
}

} // namespace internet_date_detail

std::optional<Date> parseInternetDateTime(QStringView text, FractionalSeconds fraction)
{
    using namespace internet_date_detail;
    // YYYY-MM-DDTHH:MM:SS
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !charAt(text, 4, u'-')
        || !charAt(text, 7, u'-') || !charAt(text, 10, u'T') || !charAt(text, 13, u':') || !charAt(text, 16, u':'))
        return std::nullopt;
    // Qt checks the calendar here: February 30 or second 60 is refused.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    // The 19 characters up to the seconds are done.
    qsizetype at = 19;
    double fractionSeconds = 0.0;
    if (fraction == FractionalSeconds::required) {
        if (!charAt(text, at, u'.'))
            return std::nullopt;
        ++at;
        double scale = 0.1;
        const qsizetype first = at;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            // For ".25" this adds 0.2 and then 0.05.
            fractionSeconds += scale * (text[at].unicode() - u'0');
            scale /= 10.0;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (charAt(text, at, u'Z')) {
        ++at;
    } else if (charAt(text, at, u'+') || charAt(text, at, u'-')) {
        const int sign = text[at] == u'+' ? 1 : -1;
        const int zoneHours = digits(text, at + 1, 2);
        const int zoneMinutes = digits(text, at + 4, 2);
        if (zoneHours < 0 || zoneMinutes < 0 || !charAt(text, at + 3, u':') || zoneHours > 23 || zoneMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes: "-05:30" gives -19800.
        offsetSeconds = sign * (zoneHours * 3600 + zoneMinutes * 60);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    // A zone ahead of UTC is subtracted: 09:30 at "+08:00" is 01:30 UTC.
    const qint64 utcSeconds = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch() - offsetSeconds;
    return Date::fromUnixSeconds(double(utcSeconds) + fractionSeconds);
}

// No text fits both forms, so the order of the attempts does not change the result.
std::optional<Date> parseInternetDateTime(QStringView text)
{
    if (auto withFraction = parseInternetDateTime(text, FractionalSeconds::required))
        return withFraction;
    return parseInternetDateTime(text, FractionalSeconds::forbidden);
}

QString internetDateTimeText(Date date)
{
    // Floor, not a cast, keeps times before 1970 right: -0.5 becomes -1, or 23:59:59, where a cast
    // would give 0.
    const auto seconds = qint64(std::floor(date.timeIntervalSince1970()));
    // Qt::UTC, not a UTC time zone: only a Qt::UTC date-time is written with "Z" rather than "+00:00".
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

} // namespace pelko
