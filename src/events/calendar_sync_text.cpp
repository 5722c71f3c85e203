#include "core/escaped_text.h"
#include "core/stored_json.h"
#include "events/calendar_sync.h"

#include <QDateTime>
#include <QStringList>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace calendar_sync_text_detail {

// The offset basis the written digests were made with; not the textbook FNV-1a basis.
constexpr quint64 kOffsetBasis = 1469598103934665603ULL;
constexpr quint64 kPrime = 1099511628211ULL;

QString quoted(const QString &text)
{
    const QString escaped = escapedText(
        text, {{u'"', u"\\\""}, {u'\\', u"\\\\"}, {u'\n', u"\\n"}, {u'\r', u"\\r"}, {u'\t', u"\\t"}});
    return u'"' + escaped + u'"';
}

// UTC, whole seconds: fractions are dropped.
QString dateText(Date date)
{
    const qint64 seconds = qint64(std::floor(date.timeIntervalSince1970()));
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" +0000"_s;
}

// Shortest round-trip form, always with a fraction part.
QString doubleText(double value)
{
    QString text = QString::fromLatin1(formatJsonDouble(value));
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E'))
        text += u".0"_s;
    return text;
}

template<typename T, typename Format>
QString optionalText(const std::optional<T> &value, Format format)
{
    return value ? u"Optional("_s + format(*value) + u')' : u"nil"_s;
}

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
    using namespace calendar_sync_text_detail;
    const QStringList fields{
        u"key: "_s + quoted(spec.key),
        u"title: "_s + quoted(spec.title),
        u"start: "_s + dateText(spec.start),
        u"end: "_s + dateText(spec.end),
        u"allDay: "_s + (spec.allDay ? u"true"_s : u"false"_s),
        u"location: "_s + optionalText(spec.location, quoted),
        u"notes: "_s + optionalText(spec.notes, quoted),
        u"alarm: "_s + optionalText(spec.alarm, doubleText),
        u"repeatWeeks: "_s + optionalText(spec.repeatWeeks, [](qint64 n) { return QString::number(n); }),
        u"repeatUntil: "_s + optionalText(spec.repeatUntil, dateText),
    };
    return u"Spec("_s + fields.join(u", "_s) + u')';
}

QString CalendarSync::digest(const Spec &spec)
{
    using namespace calendar_sync_text_detail;
    quint64 hash = kOffsetBasis;
    for (const char byte : canonicalText(spec).toUtf8()) {
        hash ^= quint64(quint8(byte));
        hash *= kPrime;
    }
    return base36(hash);
}

QString CalendarSync::runSignature(const QList<Spec> &specs)
{
    QStringList texts;
    texts.reserve(specs.size());
    for (const Spec &spec : specs)
        texts << canonicalText(spec);
    return texts.join(u'\n');
}

QUrl CalendarSync::eventURL(const QString &key, const std::optional<QString> &digest)
{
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
    return query.queryItemValue(u"id"_s, QUrl::FullyDecoded);
}

} // namespace pelko
