/*
 * Turns moments into local day texts and tolerant ISO texts into moments. The parsing brings a
 * text to the one form the strict parser gets, with a zone and without a fraction, and adds the
 * fraction afterwards; the comparison relies on it.
 */
#include "review/review_dates.h"

#include "core/grapheme_text.h"
#include "core/internet_date.h"
#include "core/space_trim.h"

#include <QDate>
#include <QDateTime>

namespace pelko {

QString reviewDayText(Date moment)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(moment.timeIntervalSince1970() * 1000.0), Qt::LocalTime)
                          .date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

std::optional<Date> parseFlexibleISODate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = trimmedOfSpaces(*text);
    if (graphemeCount(trimmed) < 19)
        return std::nullopt;
    // Only the tail after the 19 characters of "2024-05-01T10:20:30" is searched, because the
    // hyphens of the date would pass for an offset sign.
    const QStringView afterDateTime = QStringView(trimmed).mid(graphemePrefix(trimmed, 19).size());
    bool zoned = false;
    for (QChar c : afterDateTime)
        zoned = zoned || c == u'Z' || c == u'z' || c == u'+' || c == u'-';
    if (!zoned)
        trimmed.append(u'Z');
    double fraction = 0.0;
    if (const qsizetype dot = trimmed.indexOf(u'.'); dot >= 0) {
        qsizetype end = dot + 1;
        while (end < trimmed.size() && trimmed.at(end).isNumber())
            ++end;
        bool ok = false;
        const double read = QString(QStringLiteral("0.") + trimmed.mid(dot + 1, end - dot - 1)).toDouble(&ok);
        fraction = ok ? read : 0.0;
        // "10:20:30.25Z" becomes "10:20:30Z" here, with 0.25 kept for the end.
        trimmed.remove(dot, end - dot);
    }
    const std::optional<Date> moment = parseInternetDateTime(trimmed, FractionalSeconds::forbidden);
    if (!moment)
        return std::nullopt;
    return moment->addingTimeInterval(fraction);
}

bool isLaterISODate(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // Two unreadable texts both become this moment, so neither is later.
    const Date never = Date::distantPast();
    return parseFlexibleISODate(a).value_or(never) > parseFlexibleISODate(b).value_or(never);
}

} // namespace pelko
