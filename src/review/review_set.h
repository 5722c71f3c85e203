#pragma once
// One review set of the user's review store and its items, as far as material for a question reaches them:
// the texts of its flashcards, quiz and practice questions and the recordings it was made from.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

struct ReviewCard {
    QString front;
    QString back;
    std::optional<QString> chapter;

    bool operator==(const ReviewCard &) const = default;
};

// A multiple-choice question.
struct ReviewQuestion {
    QString question;
    QStringList choices;
    // The index of the correct choice; a stored index may lie outside `choices`.
    qint64 answer = 0;
    QString explanation;
    std::optional<QString> chapter;

    bool operator==(const ReviewQuestion &) const = default;
};

// A free-text practice question.
struct ReviewPracticeItem {
    QString question;
    // The model answer.
    QString answer;
    QStringList points;
    std::optional<QString> chapter;

    bool operator==(const ReviewPracticeItem &) const = default;
};

struct ReviewSet {
    QString title;
    // The set's recordings as UUID texts, in whatever letter case they were stored.
    QStringList recordingIDs;
    QList<ReviewCard> cards;
    QList<ReviewQuestion> questions;
    // Absent in sets made before practice questions existed.
    std::optional<QList<ReviewPracticeItem>> practice;

    bool operator==(const ReviewSet &) const = default;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::ReviewSet)
