// Progress that comes from the server (merged with the local value or stored as it is), and the carry-over of a
// set's progress to a regenerated version of the set. None of these reports to sync but the carry-over: the
// others are the server's data already.
#include "review/review_store.h"

namespace pelko {

void ReviewStore::raiseRemoteTick(const QUuid &id)
{
    // The first raise for a set creates its entry at 0, so observers see 1.
    qint64 &tick = m_remoteTick[id];
    tick = reviewSaturatingSum(tick, 1);
    Q_EMIT remoteTickChanged();
}

void ReviewStore::mergeRemoteProgress(const ReviewProgress &remote, const QUuid &id, bool remoteWinsTies)
{
    settleLoad();
    const auto local = m_progress.constFind(id);
    if (local == m_progress.constEnd()) {
        (void)replaceProgress(remote, id);
        // replaceProgress() has already stored the value, raised the tick and saved; going on
        // would do it all twice.
        return;
    }
    storeProgress(id, local->merged(remote, remoteWinsTies));
    // The merge may bring in practice answers, which the review file leaves out; the mark makes
    // save() write them to their own file.
    m_practiceDirty = true;
    raiseRemoteTick(id);
    save();
}

std::optional<ReviewProgress> ReviewStore::replaceProgress(std::optional<ReviewProgress> progress, const QUuid &id)
{
    settleLoad();
    const auto local = m_progress.constFind(id);
    const bool held = local != m_progress.constEnd();
    // Practice work held here is never dropped by a replacement.
    if (progress && held && local->practice)
        progress->practice = progress->practice ? local->practice->merged(*progress->practice) : local->practice;
    // Compared after the practice answers were joined in, so a value that lacks only those counts
    // as unchanged and raises no tick. None equals none; none against held progress is a change
    // and removes it. `local` must not be used once storeProgress() has run, as that can
    // invalidate it.
    const bool same = held ? progress && *progress == *local : !progress;
    if (!same) {
        m_practiceDirty = true;
        storeProgress(id, progress);
        raiseRemoteTick(id);
    }
    save();
    return progress;
}

void ReviewStore::carryOverProgress(const ReviewSet &old, const std::optional<QString> &newFirstQuestionID)
{
    settleLoad();
    const ReviewProgress progress = progressForSet(old.id);

    QMap<qint64, qint64> answers;
    QList<qint64> wrong;
    // Answers are turned into question indexes, which mean something only for the question list
    // they were given to; a quiz state for another list adds no mistakes.
    if (progress.quiz && progress.quiz->isCurrent(old)) {
        answers = progress.quiz->answersByIndex();
        wrong = progress.quiz->wrong;
    }
    QSet<qint64> missedIndexes;
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (old.isWrongAnswer(it.key(), it.value()))
            missedIndexes.insert(it.key());
    }
    // The stored list may hold indexes outside the questions, and at() below needs valid ones:
    // with 5 questions, index 5 is skipped.
    for (const qint64 index : std::as_const(wrong)) {
        if (index >= 0 && index < old.questions.size())
            missedIndexes.insert(index);
    }
    // A QSet has no fixed order; sorting archives the questions in the order of the set.
    QList<qint64> missedOrder = missedIndexes.values();
    std::sort(missedOrder.begin(), missedOrder.end());
    ReviewHistoryArchive mistakes;
    for (const qint64 index : std::as_const(missedOrder)) {
        // With answers {0: 2, 3: 1}, of which 3 is wrong, and a wrong list of 1 and 3, questions 1
        // and 3 are archived once each: 1 without a choice, 3 with choice 1.
        const auto picked = answers.constFind(index);
        mistakes.questions.append({old.questions.at(index),
                                   picked == answers.constEnd() ? std::nullopt : std::optional(*picked)});
    }
    for (const ReviewCard &card : old.cards) {
        const auto state = progress.cards.constFind(card.id);
        if (state != progress.cards.constEnd() && (state->starred || state->needsAttention()))
            mistakes.cards.append({card, *state});
    }
    const ReviewHistoryArchive history =
        mergeHistoryArchive(progress.history.value_or(ReviewHistoryArchive()), mistakes);

    // Starting from a copy keeps what is not reset below, such as the day's tally and the practice
    // answers.
    ReviewProgress carried = progress;
    carried.cards.clear();
    const ReviewQuizState oldQuiz = progress.quiz.value_or(ReviewQuizState());
    ReviewQuizState quiz;
    quiz.lastScore = oldQuiz.lastScore;
    quiz.lastTotal = oldQuiz.lastTotal;
    quiz.lastAt = oldQuiz.lastAt;
    quiz.extra = oldQuiz.extra;
    quiz.answers = QMap<QString, qint64>();
    quiz.done = false;
    quiz.qid = newFirstQuestionID;
    carried.quiz = quiz;
    carried.position = ReviewPosition{std::nullopt, 0, QStringLiteral("cards")};
    carried.history = history.questions.isEmpty() && history.cards.isEmpty() ? std::nullopt : std::optional(history);
    // Stored under the old set's id, so the regenerated set picks it up only if it keeps that id.
    storeProgress(old.id, carried);
    save();
    noteChanges({progressItemID(old.id)}, false);
}

} // namespace pelko
