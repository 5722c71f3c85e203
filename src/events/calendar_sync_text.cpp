/*
 * Turns a calendar item into text, hashes that text, and builds and reads the link that ties a
 * calendar event to its item. One renderer feeds both paths: `digest` hashes the canonical text of
 * a single spec, and `runSignature` joins the texts of a whole list. A change to the rendering
 * therefore changes digests and signatures alike. `eventURL` and `managedKey` are a pair, the
 * second taking back out the key that the first put in. Nothing here keeps state between calls.
 */
#include "core/escaped_text.h"
#include "core/stored_json.h"
#include "events/calendar_sync.h"

#include <QStringList>
#include <QUrlQuery>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace pelko {

namespace calendar_sync_text_detail {

// The offset basis the written digests were made with; not the textbook FNV-1a basis.
constexpr quint64 kOffsetBasis = 1469598103934665603ULL;
constexpr quint64 kPrime = 1099511628211ULL;

// Escaped quotes keep a title from ending its field early, and escaped line breaks keep each spec
// on one line of a signature.
QString quoted(const QString &text)
{
    const QString escaped = escapedText(
        text, {{u'"', u"\\\""}, {u'\\', u"\\\\"}, {u'\n', u"\\n"}, {u'\r', u"\\r"}, {u'\t', u"\\t"}});
    return u'"' + escaped + u'"';
}

// UTC, whole seconds: fractions are dropped. Written by hand: a run with an unchanged list renders thousands of
// these and nothing else, and a formatter costs several times the rest of the text.
QString dateText(Date date)
{
    // Floor, not truncation: -0.5 becomes -1, the last second of 1969, where a plain cast would
    // give 0.
    const qint64 seconds = qint64(std::floor(date.timeIntervalSince1970()));
    // Division rounded down for times before 1970: -1 gives day -1, and `ofDay` is then 86399, or
    // 23:59:59.
    const qint64 days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const qint64 ofDay = seconds - days * 86400;
    // The civil date of a day count from 1970-01-01 (proleptic Gregorian), after H. Hinnant's days_from_civil.
    const qint64 z = days + 719468;
    // Eras are 400-year blocks of 146097 days starting on 1 March, so a leap day comes last in its
    // year. Day 0 gives era 4, year 369 of the era and month index 10, hence January, and the year
    // moves up by one to 1970.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const qint64 month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld +0000",
                                     static_cast<long long>(year), static_cast<long long>(month),
                                     static_cast<long long>(day), static_cast<long long>(ofDay / 3600),
                                     static_cast<long long>(ofDay % 3600 / 60), static_cast<long long>(ofDay % 60));
    return QString::fromLatin1(text, length);
}

// Shortest round-trip form, always with a fraction part.
QString doubleText(double value)
{
    QString text = QString::fromLatin1(formatJsonDouble(value));
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E'))
        text += u".0"_s;
    return text;
}

// Keeps a missing value apart from an empty one: `nil` against `Optional("")`.
template<typename T, typename Format>
void appendOptional(QString &out, const std::optional<T> &value, Format format)
{
    if (!value) {
        out += u"nil";
        return;
    }
    out += u"Optional(";
    out += format(*value);
    out += u')';
}

// One buffer for the whole text: an unchanged run renders a thousand of these and nothing else.
void appendCanonicalText(QString &out, const CalendarSync::Spec &spec)
{
    // Labels, order and punctuation are all part of the hashed text; altering any of them changes
    // the digest of an unchanged item.
    out += u"Spec(key: ";
    out += quoted(spec.key);
    out += u", title: ";
    out += quoted(spec.title);
    out += u", start: ";
    out += dateText(spec.start);
    out += u", end: ";
    out += dateText(spec.end);
    out += spec.allDay ? u", allDay: true" : u", allDay: false";
    out += u", location: ";
    appendOptional(out, spec.location, quoted);
    out += u", notes: ";
    appendOptional(out, spec.notes, quoted);
    out += u", alarm: ";
    appendOptional(out, spec.alarm, doubleText);
    out += u", repeatWeeks: ";
    appendOptional(out, spec.repeatWeeks, [](qint64 n) { return QString::number(n); });
    out += u", repeatUntil: ";
    appendOptional(out, spec.repeatUntil, dateText);
    out += u')';
}

// The lowest digit comes out first, hence the prepending: 71 gives "z", then "1z". Zero needs its
// own case because the loop would leave the text empty.
QString base36(quint64 value)
{
    if (value == 0)
        return u"0"_s;
    QString digits;
    while (value != 0) {
        const int digit = int(value % 36);
        digits.prepend(QChar(digit < 10 ? u'0' + digit : u'a' + digit - 10));
        value /= 36;
    }
    return digits;
}

} // namespace calendar_sync_text_detail

QString CalendarSync::canonicalText(const Spec &spec)
{
    QString text;
    text.reserve(256);
    calendar_sync_text_detail::appendCanonicalText(text, spec);
    return text;
}

QString CalendarSync::digest(const Spec &spec)
{
    using namespace calendar_sync_text_detail;
    quint64 hash = kOffsetBasis;
    for (const char byte : canonicalText(spec).toUtf8()) {
        // Through `quint8` first: where `char` is signed, a byte above 0x7F would otherwise set
        // the upper bits of the hash too. The product wraps modulo 2^64, as FNV expects.
        hash ^= quint64(quint8(byte));
        hash *= kPrime;
    }
    return base36(hash);
}

QString CalendarSync::runSignature(const QList<Spec> &specs)
{
    QString signature;
    signature.reserve(specs.size() * 256);
    for (qsizetype i = 0; i < specs.size(); ++i) {
        if (i > 0)
            signature += u'\n';
        calendar_sync_text_detail::appendCanonicalText(signature, specs[i]);
    }
    return signature;
}

QUrl CalendarSync::eventURL(const QString &key, const std::optional<QString> &digest)
{
    // Encoding keeps a `&` or `=` inside a key from splitting the query: "a&b" travels as "a%26b".
    QByteArray text = "pelko://event?id=" + QUrl::toPercentEncoding(key);
    if (digest)
        text += "&v=" + QUrl::toPercentEncoding(*digest);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

std::optional<QString> CalendarSync::managedKey(const QUrl &url)
{
    if (url.scheme() != u"pelko"_s || url.host() != u"event"_s)
        return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(u"id"_s))
        return std::nullopt;
    // Undoes the encoding of `eventURL`. An `id` without a value yields an empty key, not none.
    return query.queryItemValue(u"id"_s, QUrl::FullyDecoded);
}

} // namespace pelko
