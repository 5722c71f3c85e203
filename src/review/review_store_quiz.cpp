// Where the user was in a set, the set's quiz and the archive of earlier cards: each operation copies the set's
// progress, changes it, stores and saves it, and reports it.
#include "core/clock.h"
#include "core/internet_date.h"
#include "core/stored_json.h"
#include "review/review_store.h"

#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_store_quiz_detail {

// This id stands for the whole question list: when it differs from the stored qid, the saved
// answers belong to another list. A set without questions has none.
std::optional<QString> firstQuestionID(const ReviewSet &set)
{
    return set.questions.isEmpty() ? std::nullopt : std::optional(set.questions.first().id);
}

// A card made from a missed question: the right choice on the back, with the explanation under it.
ReviewCard cardFromQuestion(const ReviewQuestion &question, qsizetype cardCount)
{
    // The count alone could repeat an id once a card has been removed; eight random hex digits
    // keep them apart. The first card added to a set of 12 gets an id such as "c13_1a2b3c4d".
    const QString random = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-').left(8).toLower();
    QString back = question.choices.at(question.answer);
    if (!question.explanation.isEmpty())
        back += u"\n\n"_s + question.explanation;
    return ReviewCard{u"c"_s + QString::number(cardCount + 1) + u'_' + random,
                      question.question,
                      back,
                      question.chapter,
                      question.source,
                      true,
                      {}};
}

} // namespace review_store_quiz_detail

// The card has two levels of optional: the outer one empty keeps the current card, the inner one
// empty stores that there is no card. Question and mode have one level, so they can be kept or
// replaced here but not cleared.
void ReviewStore::savePosition(const ReviewSet &set, const std::optional<std::optional<QString>> &card,
                               std::optional<qint64> question, const std::optional<QString> &mode)
{
    settleLoad();
    ReviewProgress progress = progressForSet(set.id);
    const ReviewPosition current = progress.position.value_or(ReviewPosition());
    const ReviewPosition next{card ? *card : current.card, question ? question : current.question,
                              mode ? mode : current.mode};
    // An unchanged position is not saved again. A first position is stored even when it equals the
    // default one.
    if (progress.position && *progress.position == next)
        return;
    progress.position = next;
    commitProgress(set.id, progress, false);
}

void ReviewStore::recordQuizAnswer(const ReviewSet &set, qint64 questionIndex, qint64 choice)
{
    settleLoad();
    ReviewProgress progress = progressForSet(set.id);
    ReviewQuizState quiz = progress.quiz.value_or(ReviewQuizState());
    // A set without questions leaves the stored qid as it was.
    if (const std::optional<QString> first = review_store_quiz_detail::firstQuestionID(set)) {
        // A quiz state without a qid keeps its answers and simply takes on the id of the current
        // list.
        if (quiz.qid && quiz.qid != first) {
            // The question list was replaced: the saved answers belong to the old one.
            quiz.answers = QMap<QString, qint64>();
            quiz.wrong.clear();
        }
        quiz.qid = first;
    }
    // The map is optional and has to exist before the insert dereferences it.
    if (!quiz.answers)
        quiz.answers = QMap<QString, qint64>();
    // Answers are keyed by the question's index in decimal, so answering question 3 again replaces
    // the entry "3".
    quiz.answers->insert(QString::number(questionIndex), choice);
    // One more answer reopens a finished quiz.
    quiz.done = false;
    progress.quiz = quiz;
    commitProgress(set.id, progress, true);
}

// Clears the answers and goes back to the first question; the last score and the list of wrong
// questions stay until the next finish.
void ReviewStore::restartQuiz(const ReviewSet &set)
{
    settleLoad();
    ReviewProgress progress = progressForSet(set.id);
    ReviewQuizState quiz = progress.quiz.value_or(ReviewQuizState());
    quiz.answers = QMap<QString, qint64>();
    quiz.done = false;
    quiz.qid = review_store_quiz_detail::firstQuestionID(set);
    progress.quiz = quiz;
    ReviewPosition position = progress.position.value_or(ReviewPosition());
    position.question = 0;
    progress.position = position;
    commitProgress(set.id, progress, true);
}

// Scores the quiz, stores the result and turns missed questions into cards. The answers passed in
// are completed from the saved ones, and the completed map is returned so that the caller can show
// what was scored.
QMap<qint64, qint64> ReviewStore::finishQuiz(const ReviewSet &set, QMap<qint64, qint64> answers)
{
    settleLoad();
    ReviewProgress progress = progressForSet(set.id);
    ReviewQuizState quiz = progress.quiz.value_or(ReviewQuizState());
    const qsizetype count = set.questions.size();
    if (quiz.isCurrent(set)) {
        const QMap<qint64, qint64> saved = quiz.answersByIndex();
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            // The caller's answer wins over a saved one. With four questions, {0: 1} passed in and
            // {0: 2, 1: 3, 9: 0} saved, the result is {0: 1, 1: 3}: index 9 is outside the list.
            if (it.key() >= 0 && it.key() < count && !answers.contains(it.key()))
                answers.insert(it.key(), it.value());
        }
    }
    qint64 score = 0;
    QList<qint64> wrong;
    for (qsizetype i = 0; i < count; ++i) {
        const auto answer = answers.constFind(i);
        // An unanswered question is neither right nor wrong but still counts in the total: of 10
        // questions with 7 answered and 5 right, the score is 5 of 10 with 2 wrong.
        if (answer == answers.constEnd())
            continue;
        if (*answer == set.questions.at(i).answer)
            ++score;
        else
            wrong.append(i);
    }
    quiz.lastScore = score;
    quiz.lastTotal = count;
    quiz.lastAt = internetDateTimeText(Clock::shared().now());
    quiz.wrong = wrong;
    quiz.answers = QMap<QString, qint64>();
    for (auto it = answers.begin(); it != answers.end(); ++it)
        quiz.answers->insert(QString::number(it.key()), it.value());
    quiz.qid = review_store_quiz_detail::firstQuestionID(set);
    quiz.done = true;
    progress.quiz = quiz;
    storeProgress(set.id, progress);

    // Cards are added to a copy, whose card count is compared with the original's below to see
    // whether the set has to be stored.
    ReviewSet changed = set;
    for (const qint64 index : std::as_const(wrong)) {
        const ReviewQuestion &question = set.questions.at(index);
        // A right choice outside the list leaves nothing to put on the back, and choices.at() must
        // not be called with it.
        if (question.answer < 0 || question.answer >= question.choices.size())
            continue;
        const auto sameFront = [&question](const ReviewCard &card) {
            return reviewTextsEqual(card.front, question.question);
        };
        // Looks through the cards added in this loop too, so two missed questions with the same
        // text give one card.
        const bool known = std::any_of(changed.cards.cbegin(), changed.cards.cend(), sameFront);
        if (!known)
            changed.cards.append(review_store_quiz_detail::cardFromQuestion(question, changed.cards.size()));
    }
    save();
    if (changed.cards.size() != set.cards.size())
        upsertSet(changed);
    noteChanges({progressItemID(set.id)}, true);
    return answers;
}

void ReviewStore::unstarArchivedCard(const ReviewSet &set, const QString &front)
{
    settleLoad();
    ReviewProgress progress = progressForSet(set.id);
    if (!progress.history)
        return;
    // Refers into the local copy of the progress; the stored history changes only with the commit
    // at the end.
    QList<ReviewHistoryArchive::Card> &cards = progress.history->cards;
    const auto found = std::find_if(cards.begin(), cards.end(), [&front](const ReviewHistoryArchive::Card &entry) {
        return reviewTextsEqual(entry.card.front, front);
    });
    if (found == cards.end())
        return;
    found->state.starred = false;
    // The entry stays if something other than the star still needs attention. After the erase the
    // iterator is no longer valid and is not used again.
    if (!found->state.needsAttention())
        cards.erase(found);
    commitProgress(set.id, progress, false);
}

} // namespace pelko
