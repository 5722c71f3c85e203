#include "ui/review/practice_budget.h"

#include "core/bilingual_text.h"

#include <QTextBoundaryFinder>
#include <QVector>
#include <cmath>

namespace pelko {

namespace practice_budget_detail {

constexpr double kLimit = kPracticeBudget + 0.000000001;
constexpr double kFull = kPracticeBudget - 0.000000001;

qsizetype spaces(const QString &text)
{
    return text.count(QLatin1Char(' '));
}

} // namespace practice_budget_detail

const QRegularExpression &practiceCJKRegex()
{
    static const QRegularExpression regex = [] {
        QRegularExpression made(
            QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{f900}-\\x{faff}\\x{ac00}-\\x{d7af}]"));
        made.optimize();
        return made;
    }();
    return regex;
}

PracticeTextCount practiceWordCount(const QString &text)
{
    // One pass of the expression: every CJK character becomes one space, and the new spaces are what it matched.
    QString spaced = text;
    spaced.replace(practiceCJKRegex(), QStringLiteral(" "));
    PracticeTextCount count;
    count.cjk = practice_budget_detail::spaces(spaced) - practice_budget_detail::spaces(text);
    bool inPiece = false;
    bool pieceCounts = false;
    const qsizetype size = spaced.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = spaced.at(i);
        if (c.isSpace()) {
            if (pieceCounts)
                ++count.words;
            inPiece = false;
            pieceCounts = false;
            continue;
        }
        inPiece = true;
        if (pieceCounts)
            continue;
        if (c.isHighSurrogate() && i + 1 < size && spaced.at(i + 1).isLowSurrogate())
            pieceCounts = QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, spaced.at(i + 1)));
        else
            pieceCounts = c.isLetterOrNumber();
    }
    if (inPiece && pieceCounts)
        ++count.words;
    return count;
}

double practiceWeight(const QString &text)
{
    const PracticeTextCount count = practiceWordCount(text);
    return double(count.words) * kPracticeWordCost + double(count.cjk);
}

QString practiceClampAnswer(const QString &old, const QString &proposed)
{
    using namespace practice_budget_detail;
    if (practiceWeight(proposed) <= kLimit)
        return proposed;
    if (practiceWeight(old) >= kFull)
        return old;
    // Ends of the user-perceived characters, so a prefix never splits an emoji or a letter from its accent; found
    // only as far as the search looks.
    QVector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, proposed);
    bool finished = false;
    auto reach = [&](qsizetype characters) {
        while (!finished && ends.size() < characters) {
            const qsizetype at = finder.toNextBoundary();
            if (at <= 0)
                finished = true;
            else
                ends.append(at);
        }
        return std::min(characters, ends.size());
    };
    auto fits = [&](qsizetype characters) {
        return characters == 0 || practiceWeight(proposed.left(ends[characters - 1])) <= kLimit;
    };
    // The weight only grows with the prefix, so the search may first double its way to a prefix that does not
    // fit: a paste of a book then weighs a few short prefixes, not halves of the book.
    qsizetype low = 0;
    qsizetype high = reach(256);
    while (!(finished && high == ends.size()) && fits(high)) {
        low = high;
        high = reach(high * 2);
    }
    // The prefix of `high` characters does not fit: it failed the test, or it is the whole text.
    high -= 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (!fits(middle))
            high = middle - 1;
        else
            low = middle;
    }
    return low == 0 ? QString() : proposed.left(ends[low - 1]);
}

PracticeBudgetLabel practiceBudgetLabel(const QString &text, AppLanguage language)
{
    const double remaining = std::max(0.0, kPracticeBudget - practiceWeight(text));
    const QString code = language.toRaw();
    PracticeBudgetLabel label;
    label.characters = text.contains(practiceCJKRegex()) || code.startsWith(QLatin1String("zh"))
                       || code.startsWith(QLatin1String("ja")) || code.startsWith(QLatin1String("ko"));
    if (label.characters) {
        label.remaining = qint64(std::floor(remaining));
        const QString n = QString::number(label.remaining);
        label.text = bilingualText(QStringLiteral("还能写 ") + n + QStringLiteral(" 字"),
                                   LocalizedText(QStringLiteral("%@ characters left"), {n}), language);
    } else {
        label.remaining = qint64(std::floor(remaining / kPracticeWordCost + 0.000000001));
        const QString n = QString::number(label.remaining);
        label.text = bilingualText(QStringLiteral("还能写 ") + n + QStringLiteral(" 个词"),
                                   LocalizedText(QStringLiteral("%@ words left"), {n}), language);
    }
    label.warning = label.remaining <= 10;
    return label;
}

} // namespace pelko
