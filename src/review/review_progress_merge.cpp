// Two devices' progress of one set, combined field by field so that work done on either is kept. L is the
// receiver, R the other device's value; `remoteWinsTies` hands R the ties the rules leave open.
#include "review/review_dates.h"
#include "review/review_json.h"
#include "review/review_progress.h"

#include <QSet>
#include <algorithm>

namespace pelko {

namespace review_progress_merge_detail {

// The card rule: the later rating wins; without two readable rating times, the card studied more.
ReviewCardState mergedCard(const ReviewCardState &local, const ReviewCardState &remote, bool remoteWinsTies)
{
    // Parsed to dates before comparing, so two spellings of one moment count as a tie instead of
    // being ordered as text.
    const std::optional<Date> remoteRated = parseFlexibleISODate(remote.ratedAt);
    const std::optional<Date> localRated = parseFlexibleISODate(local.ratedAt);
    bool remoteWins = false;
    if (remoteRated && localRated) {
        remoteWins = *remoteRated > *localRated || (*remoteRated == *localRated && remoteWinsTies);
    } else {
        // One readable time is not enough: it also lands here, and the counts decide. With R at 4
        // reps and 1 lapse (5) against L at 6 reps and 0 lapses (6), L is kept although R may be
        // the only one with a time.
        const qint64 remoteSum = reviewSaturatingSum(remote.reps, remote.lapses);
        const qint64 localSum = reviewSaturatingSum(local.reps, local.lapses);
        remoteWins = remoteSum > localSum || (remoteSum == localSum && remoteWinsTies);
    }
    // The winner is copied whole, because interval, ease, counts and due day come from one
    // scheduling step and would contradict each other if mixed.
    ReviewCardState merged = remoteWins ? remote : local;

    // The star goes by its own time, apart from the schedule.
    const std::optional<Date> remoteStarred = parseFlexibleISODate(remote.starredAt);
    const std::optional<Date> localStarred = parseFlexibleISODate(local.starredAt);
    const ReviewCardState *starSource = nullptr;
    // A lone readable time wins outright, even when it records the removal of a star.
    if (remoteStarred && localStarred)
        starSource = *remoteStarred > *localStarred || (*remoteStarred == *localStarred && remoteWinsTies) ? &remote
                                                                                                            : &local;
    else if (remoteStarred)
        starSource = &remote;
    else if (localStarred)
        starSource = &local;
    if (starSource) {
        merged.starred = starSource->starred;
        merged.starredAt = starSource->starredAt;
    } else {
        // With no time on either side a removed star cannot be told from one never set, so a star
        // on one side is enough. starredAt stays as the schedule's winner had it.
        merged.starred = remote.starred || local.starred;
    }
    return merged;
}

// Quizzes with two different ids are never mixed, and one with an id outranks one without. Only
// when the ids agree, both are missing, or L has no quiz are wrong answers and choices united.
std::optional<ReviewQuizState> mergedQuiz(const std::optional<ReviewQuizState> &local,
                                          const std::optional<ReviewQuizState> &remote, bool remoteWinsTies)
{
    if (!remote)
        return local;
    if (local && local->qid && remote->qid && !reviewTextsEqual(*local->qid, *remote->qid))
        return remoteWinsTies ? remote : local;
    // Score, total and time move together, so a score is not shown against the total of another
    // attempt.
    const auto takeScoreOf = [](ReviewQuizState &kept, const ReviewQuizState &other) {
        if (isLaterISODate(other.lastAt, kept.lastAt)) {
            kept.lastScore = other.lastScore;
            kept.lastTotal = other.lastTotal;
            kept.lastAt = other.lastAt;
        }
    };
    // The side without an id cannot be shown to be about the same questions, so its wrong list and
    // answers are left behind and only a later score is taken over.
    if (local && bool(local->qid) != bool(remote->qid)) {
        ReviewQuizState kept = local->qid ? *local : *remote;
        takeScoreOf(kept, local->qid ? *remote : *local);
        return kept;
    }
    ReviewQuizState merged = local.value_or(ReviewQuizState());
    const ReviewQuizState &other = *remote;
    takeScoreOf(merged, other);
    QList<qint64> wrong = merged.wrong + other.wrong;
    // std::unique removes neighbours only, hence the sort: 3, 1 with 1, 5 becomes 1, 3, 5.
    std::sort(wrong.begin(), wrong.end());
    wrong.erase(std::unique(wrong.begin(), wrong.end()), wrong.end());
    merged.wrong = wrong;
    QMap<QString, qint64> answers = merged.answers.value_or(QMap<QString, qint64>());
    const QMap<QString, qint64> otherAnswers = other.answers.value_or(QMap<QString, qint64>());
    for (auto it = otherAnswers.begin(); it != otherAnswers.end(); ++it) {
        // A question answered on one side keeps that answer; one answered on both keeps L's unless
        // R wins ties.
        if (!answers.contains(it.key()) || remoteWinsTies)
            answers.insert(it.key(), it.value());
    }
    // Set even when neither side had answers, so the result then holds an empty map, not an absent
    // one.
    merged.answers = answers;
    if ((other.done && remoteWinsTies) || !merged.done)
        merged.done = other.done;
    // The early returns leave equal ids, two missing ones or no L quiz at all, so this matters
    // only in the last case.
    if (!merged.qid)
        merged.qid = other.qid;
    return merged;
}

std::optional<ReviewToday> mergedToday(const std::optional<ReviewToday> &local,
                                       const std::optional<ReviewToday> &remote)
{
    if (!remote)
        return local;
    // A remote tally without a day belongs to no date and is treated as none.
    if (!local)
        return remote->day.isEmpty() ? std::nullopt : remote;
    // The larger count, not the sum, since both tallies may already include the same answers and
    // merging again must not raise them: 5 right, 2 wrong with 3 right, 4 wrong gives 5 and 4.
    if (local->day == remote->day)
        return ReviewToday{local->day, std::max(local->right, remote->right), std::max(local->wrong, remote->wrong)};
    return remote->day > local->day ? remote : local;
}

} // namespace review_progress_merge_detail

bool reviewTextsEqual(const QString &a, const QString &b)
{
    // Plain equality settles the usual case cheaply. Normalising lets "é" typed as one character
    // match "e" with a combining accent.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

ReviewHistoryArchive mergeHistoryArchive(const ReviewHistoryArchive &base, const ReviewHistoryArchive &incoming)
{
    // Searches run over the growing result, so duplicates within `incoming` collapse too. Entries
    // of `base` keep their places and new ones follow in incoming order.
    ReviewHistoryArchive merged = base;
    for (const ReviewHistoryArchive::Missed &missed : incoming.questions) {
        const bool known = std::any_of(merged.questions.cbegin(), merged.questions.cend(),
                                       [&missed](const ReviewHistoryArchive::Missed &held) {
                                           return reviewTextsEqual(held.question.question, missed.question.question);
                                       });
        if (!known)
            merged.questions.append(missed);
    }
    for (const ReviewHistoryArchive::Card &card : incoming.cards) {
        const auto found = std::find_if(merged.cards.begin(), merged.cards.end(),
                                        [&card](const ReviewHistoryArchive::Card &held) {
                                            return reviewTextsEqual(held.card.front, card.card.front);
                                        });
        // Only a strictly larger study count replaces a held card, so a tie keeps `base`.
        if (found == merged.cards.end())
            merged.cards.append(card);
        else if (reviewSaturatingSum(card.state.reps, card.state.lapses)
                 > reviewSaturatingSum(found->state.reps, found->state.lapses))
            *found = card;
    }
    return merged;
}

ReviewProgress ReviewProgress::merged(const ReviewProgress &remote, bool remoteWinsTies) const
{
    using namespace review_progress_merge_detail;
    // Starting from L keeps the cards and extra keys that R does not have; the steps below only
    // add or replace.
    ReviewProgress result = *this;
    for (auto it = remote.cards.begin(); it != remote.cards.end(); ++it) {
        const auto local = cards.constFind(it.key());
        result.cards.insert(it.key(),
                            local == cards.constEnd() ? it.value() : mergedCard(*local, it.value(), remoteWinsTies));
    }
    result.quiz = mergedQuiz(quiz, remote.quiz, remoteWinsTies);
    // L's position stays unless it is missing, or lacks a mode while R wins ties.
    if (remote.position && (!position || (remoteWinsTies && !position->mode)))
        result.position = remote.position;
    result.today = mergedToday(today, remote.today);
    // L is the base here, so equal entries stay L's whatever `remoteWinsTies` says.
    if (remote.history)
        result.history = mergeHistoryArchive(history.value_or(ReviewHistoryArchive()), *remote.history);
    if (!practice)
        result.practice = remote.practice;
    else if (remote.practice)
        result.practice = practice->merged(*remote.practice);
    for (auto it = remote.extra.begin(); it != remote.extra.end(); ++it) {
        if (!extra.contains(it.key()) || remoteWinsTies)
            result.extra.insert(it.key(), it.value());
    }
    return result;
}

} // namespace pelko
