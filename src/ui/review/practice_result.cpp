/*
 * Turns a verdict text into what is displayed for it, scales a score down to tens and finds a free
 * card id, all without keeping state.
 */
#include "ui/review/practice_result.h"

#include "core/bilingual_text.h"
#include "ui/review/practice_style.h"

#include <algorithm>
#include <cmath>

namespace pelko {

PracticeVerdict practiceVerdict(const QString &verdict)
{
    if (verdict == QLatin1String("correct"))
        return {PracticeVerdictClass::correct, QStringLiteral("checkmark.circle.fill"),
                bilingualText(QStringLiteral("答对了"), u"Correct"), practiceCorrectGreen()};
    if (verdict == QLatin1String("partial"))
        return {PracticeVerdictClass::partial, QStringLiteral("circle.lefthalf.filled"),
                bilingualText(QStringLiteral("答对一部分"), u"Partly right"), practicePartialOrange()};
    return {PracticeVerdictClass::wrong, QStringLiteral("xmark.circle.fill"),
            bilingualText(QStringLiteral("还不对"), u"Not quite"), practiceWrongRed()};
}

qint64 practiceEstimatedScore(qint64 score)
{
    // Dividing as a double keeps the half for rounding; whole-number division would turn 75 into
    // 7.
    return qint64(std::lround(double(score) / 10.0));
}

QString practiceCardID(qint64 milliseconds, const QList<ReviewCard> &cards)
{
    auto taken = [&cards](const QString &id) {
        return std::any_of(cards.cbegin(), cards.cend(), [&id](const ReviewCard &card) { return card.id == id; });
    };
    QString id = QLatin1Char('p') + QString::number(milliseconds, 36);
    // Millisecond 36 gives "p10", and "p11" if that is taken. The list is only read, so a saved
    // card must be in it before the next id is asked for.
    while (taken(id))
        id = QLatin1Char('p') + QString::number(++milliseconds, 36);
    return id;
}

} // namespace pelko
