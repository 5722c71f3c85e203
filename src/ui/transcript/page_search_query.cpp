/*
 * Finds a query in a text without regard to letter case and diacritics by folding both to one
 * plain form and comparing those. The needle is trimmed and folded when the query object is made.
 * matches() only asks whether the folded text contains it, while ranges() also has fold() note
 * where each folded unit came from, so that hits can be turned back into offsets of the original
 * text. Offsets count UTF-16 units.
 */
#include "ui/transcript/page_search_query.h"

namespace pelko {

QString trimmedSearchQuery(const QString &query)
{
    qsizetype from = 0;
    qsizetype to = query.size();
    // Only spaces and tabs are cut; a line break at either end stays part of the query.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(query.at(from)))
        ++from;
    // The bound on from matters for a query of blanks alone: both ends meet, and the result is
    // empty.
    while (to > from && blank(query.at(to - 1)))
        --to;
    return query.mid(from, to - from);
}

PageSearchQuery::PageSearchQuery(const QString &query) : m_needle(fold(trimmedSearchQuery(query))) {}

// When given, origin ends up as long as the folded text, with one source index per unit.
QString PageSearchQuery::fold(const QString &text, QList<qsizetype> *origin)
{
    QString folded;
    folded.reserve(text.size());
    if (origin) {
        origin->clear();
        origin->reserve(text.size());
    }
    const auto append = [&](QChar c, qsizetype from) {
        folded.append(c);
        if (origin)
            origin->append(from);
    };
    // Spacing combining marks are not in this test, so they stay in the folded text.
    const auto isMark = [](QChar::Category category) {
        return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // Most transcript text is ASCII or CJK: neither needs decomposing.
        if (unit < 0x80) {
            // Capital and small ASCII letters lie 32 apart: A is 65, a is 97.
            append(QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit), i);
            continue;
        }
        // A character stored as two units is folded as one, and both of its folded units point at
        // the first. A lone surrogate goes on to the code below.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            if (!isMark(QChar::category(code))) {
                const char32_t lower = QChar::toCaseFolded(code);
                const QString pair = QString::fromUcs4(&lower, 1);
                for (const QChar part : pair)
                    append(part, i);
            }
            // Steps over the low surrogate, which has been dealt with together with the high one.
            ++i;
            continue;
        }
        const QChar c(unit);
        if (c.decompositionTag() == QChar::NoDecomposition) {
            if (!isMark(c.category()))
                append(QChar(QChar::toCaseFolded(unit)), i);
            continue;
        }
        // "é", "ǖ", "Å": the full canonical decomposition without its marks ("e", "u", "A"), then lowered.
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
        // Parts of one character share its index: an "é" at 3 becomes "e" with origin 3.
        for (const QChar part : decomposed) {
            if (!isMark(part.category()))
                append(QChar(QChar::toCaseFolded(part.unicode())), i);
        }
    }
    return folded;
}

bool PageSearchQuery::matches(const QString &text) const
{
    return !m_needle.isEmpty() && !text.isEmpty() && fold(text).contains(m_needle);
}

QList<std::pair<qsizetype, qsizetype>> PageSearchQuery::ranges(const QString &text) const
{
    QList<std::pair<qsizetype, qsizetype>> found;
    if (m_needle.isEmpty() || text.isEmpty())
        return found;
    QList<qsizetype> origin;
    const QString hay = fold(text, &origin);
    // Goes on after the whole match, so hits do not overlap: "aa" in "aaaa" is found at 0 and 2.
    for (qsizetype at = hay.indexOf(m_needle); at >= 0; at = hay.indexOf(m_needle, at + m_needle.size())) {
        const qsizetype from = origin.at(at);
        // For "Cafe" followed by a combining acute and "s", the needle "cafe" ends at index 3, so
        // this gives 4, and the loop below takes in the mark for [0, 5).
        qsizetype to = origin.at(at + m_needle.size() - 1) + 1;
        // A match that ends on a base letter takes the marks and the low surrogate that belong to it.
        while (to < text.size() && (text.at(to).isLowSurrogate() || text.at(to).category() == QChar::Mark_NonSpacing
                                    || text.at(to).category() == QChar::Mark_Enclosing))
            ++to;
        found.append({from, to});
    }
    return found;
}

QList<std::pair<qsizetype, qsizetype>> searchHighlightRanges(const QString &text, const QString &query)
{
    return PageSearchQuery(query).ranges(text);
}

// Folds the query again at each call; for many texts, one PageSearchQuery does that work once.
bool textContainsQuery(const QString &text, const QString &query)
{
    return PageSearchQuery(query).matches(text);
}

} // namespace pelko
