#pragma once
// The quiz of one open review set: the question shown, the pick of each answered question, whether the results
// show, and which way the last move went. It mirrors the set's saved quiz in the review store: every pick is saved
// at once, the question shown is saved as the set's position, and finishing scores the quiz in the store. It keeps
// no copy of the questions: every operation is handed the set as now stored, so an index always means a place in
// its current question list. The set's body owns one for as long as the set's material stays. Main thread only.
#include "review/review_set.h"

#include <QMap>
#include <QObject>
#include <QUuid>
#include <optional>

namespace pelko {

class ReviewStore;

class ReviewQuizModel : public QObject
{
    Q_OBJECT
public:
    // The results' counts, from the picks after a finish.
    struct Score {
        qint64 correct = 0;
        qint64 missed = 0;
        qint64 total = 0;
    };

    ReviewQuizModel(const QUuid &setID, ReviewStore &store, QObject *parent = nullptr);

    const QUuid &setID() const { return m_setID; }
    qint64 index() const { return m_index; }
    const QMap<qint64, qint64> &answers() const { return m_answers; }
    bool isFinished() const { return m_finished; }
    bool isForward() const { return m_forward; }
    bool isLoaded() const { return m_loaded; }

    // Reads the saved quiz once; later calls do nothing.
    void load(const ReviewSet &set);
    // Takes the saved picks again after progress from another device merged in; nothing before load.
    void refresh(const ReviewSet &set);
    // Shows the question, leaving the results; an index outside the list does nothing.
    void goTo(const ReviewSet &set, qint64 question);
    // A pick is final: a question that has one keeps it.
    void answer(const ReviewSet &set, qint64 question, qint64 choice);
    void finish(const ReviewSet &set);
    void reviewAnswers(const ReviewSet &set);
    void tryAgain(const ReviewSet &set);

    static Score score(const ReviewSet &set, const QMap<qint64, qint64> &answers);

Q_SIGNALS:
    void indexChanged();
    void answersChanged();
    void finishedChanged();
    void forwardChanged();
    void loadedChanged();

private:
    // The saved picks of the set's current questions; none when the saved quiz belongs to another question list.
    struct Saved {
        QMap<qint64, qint64> answers;
        bool finished = false;
    };
    std::optional<Saved> saved(const ReviewSet &set) const;
    void setIndex(qint64 index);
    void setAnswers(const QMap<qint64, qint64> &answers);
    void setFinished(bool finished);
    void setForward(bool forward);

    QUuid m_setID;
    ReviewStore &m_store;
    qint64 m_index = 0;
    QMap<qint64, qint64> m_answers;
    bool m_finished = false;
    bool m_forward = true;
    bool m_loaded = false;
};

} // namespace pelko
