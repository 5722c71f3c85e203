/*
 * Holds one quiz's picks, shown question and results flag in memory and passes picks, moves,
 * finishes and restarts on to the review store. Loading restores the saved state once; a later
 * refresh takes over picks and the results flag but leaves the shown question alone. The private
 * setters emit only on a real change, so calling them with an equal value is silent.
 */
#include "ui/study/review_quiz_model.h"

#include "review/review_store.h"


namespace pelko {

ReviewQuizModel::ReviewQuizModel(const QUuid &setID, ReviewStore &store, QObject *parent)
    : QObject(parent), m_setID(setID), m_store(store)
{
}

// Nothing stored gives an empty state, while a quiz of another question list gives nullopt.
// refresh relies on the difference: the first clears the picks, the second leaves them as they
// are.
std::optional<ReviewQuizModel::Saved> ReviewQuizModel::saved(const ReviewSet &set) const
{
    const std::optional<ReviewQuizState> quiz = m_store.progressForSet(set.id).quiz;
    if (!quiz)
        return Saved{};
    if (!quiz->isCurrent(set))
        return std::nullopt;
    Saved out;
    const QMap<qint64, qint64> stored = quiz->answersByIndex();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (it.key() >= 0 && it.key() < set.questions.size())
            out.answers.insert(it.key(), it.value());
    out.finished = quiz->done.value_or(false) && !out.answers.isEmpty();
    return out;
}

void ReviewQuizModel::load(const ReviewSet &set)
{
    if (m_loaded)
        return;
    m_loaded = true;
    // A saved quiz of another question list shows as a fresh one.
    const Saved state = saved(set).value_or(Saved{});
    const qint64 count = set.questions.size();
    // Starts at the first question without a pick: picks for 0, 1 and 3 give 2, and a full set
    // gives 0. A saved position overrides this, and one outside the list falls back to 0.
    qint64 index = 0;
    while (index < count && state.answers.contains(index))
        ++index;
    if (index >= count)
        index = 0;
    if (const std::optional<ReviewPosition> position = m_store.progressForSet(set.id).position;
        position && position->question)
        index = *position->question;
    if (index < 0 || index >= count)
        index = 0;
    setAnswers(state.answers);
    setFinished(state.finished);
    setIndex(index);
    Q_EMIT loadedChanged();
}

void ReviewQuizModel::refresh(const ReviewSet &set)
{
    if (!m_loaded)
        return;
    const std::optional<Saved> state = saved(set);
    if (!state)
        return;
    setAnswers(state->answers);
    setFinished(state->finished);
}

void ReviewQuizModel::goTo(const ReviewSet &set, qint64 question)
{
    if (question < 0 || question >= set.questions.size())
        return;
    // Comes before the same-question check, so choosing the question already shown still leaves
    // the results.
    setFinished(false);
    if (question == m_index)
        return;
    // Set before the index, so a slot on indexChanged already reads the new direction.
    setForward(m_index < question);
    setIndex(question);
    m_store.savePosition(set, std::nullopt, question, std::nullopt);
}

void ReviewQuizModel::answer(const ReviewSet &set, qint64 question, qint64 choice)
{
    if (m_answers.contains(question))
        return;
    QMap<qint64, qint64> answers = m_answers;
    answers.insert(question, choice);
    setAnswers(answers);
    m_store.recordQuizAnswer(set, question, choice);
}

void ReviewQuizModel::finish(const ReviewSet &set)
{
    // The picks the store returns replace the local ones before finishedChanged goes out.
    setAnswers(m_store.finishQuiz(set, m_answers));
    setFinished(true);
}

void ReviewQuizModel::reviewAnswers(const ReviewSet &set)
{
    setForward(false);
    goTo(set, 0);
    // goTo saves no position when question 0 is already the current one, so it is saved here.
    m_store.savePosition(set, std::nullopt, 0, std::nullopt);
}

void ReviewQuizModel::tryAgain(const ReviewSet &set)
{
    m_store.restartQuiz(set);
    setAnswers({});
    setIndex(0);
    setFinished(false);
    setForward(true);
}

ReviewQuizModel::Score ReviewQuizModel::score(const ReviewSet &set, const QMap<qint64, qint64> &answers)
{
    Score score;
    score.total = set.questions.size();
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        if (it.key() >= 0 && it.key() < score.total && it.value() == set.questions.at(it.key()).answer)
            ++score.correct;
    // Unanswered questions are not missed: 10 questions with 7 valid picks, 5 of them right, give
    // 5 correct, 2 missed, 10 total.
    score.missed = answers.size() - score.correct;
    return score;
}

void ReviewQuizModel::setIndex(qint64 index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

void ReviewQuizModel::setAnswers(const QMap<qint64, qint64> &answers)
{
    if (answers == m_answers)
        return;
    m_answers = answers;
    Q_EMIT answersChanged();
}

void ReviewQuizModel::setFinished(bool finished)
{
    if (finished == m_finished)
        return;
    m_finished = finished;
    Q_EMIT finishedChanged();
}

void ReviewQuizModel::setForward(bool forward)
{
    if (forward == m_forward)
        return;
    m_forward = forward;
    Q_EMIT forwardChanged();
}

} // namespace pelko
