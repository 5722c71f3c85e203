/*
 * Builds an English text together with its lookup key, and fills the placeholders of a format. The
 * append methods keep the three fields in step: a literal goes into key and text alike, while a
 * value leaves "%@" in the key and itself in arguments and text. fillPlaceholders scans the format
 * once from left to right, so marks inside an inserted argument are not expanded.
 */
#include "core/localized_text.h"

namespace pelko {

LocalizedText::LocalizedText(const QString &pattern, const QStringList &values)
{
    qsizetype from = 0;
    qsizetype next = 0;
    for (const QString &value : values) {
        const qsizetype at = pattern.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        appendLiteral(QStringView(pattern).mid(from, at - from));
        appendInterpolation(value);
        from = at + 2;
        ++next;
    }
    appendLiteral(QStringView(pattern).mid(from));
}

LocalizedText &LocalizedText::appendLiteral(QStringView literal)
{
    key += literal;
    text += literal;
    return *this;
}

LocalizedText &LocalizedText::appendInterpolation(const QString &value)
{
    key += QLatin1String("%@");
    arguments << value;
    text += value;
    return *this;
}

QString fillPlaceholders(const QString &format, const QStringList &arguments, bool integerSpecifiers)
{
    QString out;
    out.reserve(format.size() + 16);
    qsizetype sequential = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        if (format.at(i + 1) == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        // Optional position "N$".
        qsizetype j = i + 1;
        qsizetype position = -1;
        qsizetype digitsEnd = j;
        // isDigit() also accepts digits of other scripts; the bound keeps this to ASCII.
        while (digitsEnd < n && format.at(digitsEnd).isDigit() && format.at(digitsEnd).unicode() < 128)
            ++digitsEnd;
        // Digits are a position only before "$": in "%5d" j stays on the 5, no form matches and
        // the sequence is kept as written.
        if (digitsEnd > j && digitsEnd < n && format.at(digitsEnd) == u'$') {
            // Counted from one in the text and from zero here, so "%2$@" gives 1.
            position = QStringView(format).mid(j, digitsEnd - j).toLongLong() - 1;
            j = digitsEnd + 1;
        }
        qsizetype specEnd = -1;
        if (j < n && format.at(j) == u'@') {
            specEnd = j + 1;
        } else if (integerSpecifiers) {
            for (const QLatin1String form : {QLatin1String("lld"), QLatin1String("ld"), QLatin1String("d")}) {
                if (QStringView(format).mid(j).startsWith(form)) {
                    specEnd = j + form.size();
                    break;
                }
            }
        }
        const qsizetype index = position >= 0 ? position : sequential;
        if (specEnd < 0 || index < 0 || index >= arguments.size()) {
            // Copies the percent sign alone and resumes at the next character, so a later
            // placeholder is still filled.
            out += c;
            ++i;
            continue;
        }
        out += arguments.at(index);
        // Positional forms leave the counter alone: in "%2$@ %@" the second mark takes the first
        // argument.
        if (position < 0)
            ++sequential;
        i = specEnd;
    }
    return out;
}

} // namespace pelko
