/*
 * Turns a set and its stored progress into the bilingual lines shown for it. The score and due
 * texts return nothing when there is nothing to tell, so the caller can leave the line out.
 */
#include "ui/review/review_set_texts.h"

#include "core/bilingual_text.h"
#include "review/review_store.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString reviewSetCountsText(const ReviewSet &set)
{
    const QString cards = QString::number(set.cards.size());
    // Without questions only the cards are counted, and the English needs its own singular: "1
    // card", but "12 cards".
    if (set.questions.isEmpty())
        return bilingualCountText(set.cards.size(), cards + u" 张卡片"_s, u"1 card"_s, LocalizedText(u"%@ cards"_s, {cards}));
    const QString questions = QString::number(set.questions.size());
    return bilingualText(cards + u" 张卡片 · "_s + questions + u" 题"_s,
                         LocalizedText(u"%@ cards · %@ questions"_s, {cards, questions}));
}

std::optional<QString> reviewSetLastScoreText(const ReviewStore &store, const ReviewSet &set)
{
    const std::optional<ReviewQuizState> quiz = store.progressForSet(set.id).quiz;
    // A quiz with no finishing time or a total of 0 gives no text, so "Last 0/0" cannot appear.
    if (!quiz || quiz->lastAt.isEmpty() || quiz->lastTotal <= 0)
        return std::nullopt;
    const QString score = QString::number(quiz->lastScore);
    const QString total = QString::number(quiz->lastTotal);
    return bilingualText(u"上次 "_s + score + u"/"_s + total, LocalizedText(u"Last %@/%@"_s, {score, total}));
}

std::optional<QString> reviewSetDueText(const ReviewStore &store, const ReviewSet &set, Date now)
{
    const qsizetype due = store.dueCards(set, now).size();
    if (due == 0)
        return std::nullopt;
    const QString count = QString::number(due);
    return bilingualText(u"还要复习 "_s + count + u" 张"_s, LocalizedText(u"%@ left to review"_s, {count}));
}

} // namespace pelko
