#pragma once
// Everything a user has done with one review set: card scheduling, the quiz, where they stopped, the day's counts,
// the archive of earlier mistakes and free-answer practice. Read leniently like the set: a damaged field takes its
// default and the rest loads; card states, quiz, practice and the progress itself keep unknown keys.
#include "core/date.h"
#include "review/practice_grade.h"
#include "review/review_json.h"
#include "review/review_rating.h"
#include "review/review_set.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

struct ReviewCardState {
    // Day text from which the card is due again.
    QString due;
    qint64 interval = 0;
    double ease = 2.5;
    qint64 reps = 0;
    qint64 lapses = 0;
    bool starred = false;
    // The last rating's name.
    std::optional<QString> last;
    std::optional<QString> ratedAt;
    std::optional<QString> starredAt;
    ReviewExtra extra;

    // A card never rated, due today.
    static ReviewCardState initial();
    static std::optional<ReviewCardState> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewCardState &) const = default;

    // A last rating whose time falls on the day of `now` in the device's time zone.
    bool isRatedToday(Date now) const;
    // Kept in the archive for another look: last rated again or hard, or never rated but lapsed or made harder.
    bool needsAttention() const;

    // The state after `rating` at `now`: the next interval, ease, repetition and lapse counts and due day; every
    // other field as it was.
    ReviewCardState scheduled(Date now, ReviewRating rating) const;
    // What the rating would schedule now, as the rating button says it: "1d" for a day or less, else "<n>d".
    QString nextIntervalLabel(ReviewRating rating) const;
};

struct ReviewQuizState {
    qint64 lastScore = 0;
    qint64 lastTotal = 0;
    // Empty when no quiz was finished.
    QString lastAt;
    QList<qint64> wrong;
    // Question index in decimal → chosen option.
    std::optional<QMap<QString, qint64>> answers;
    std::optional<bool> done;
    // The first question's id when the answers were saved.
    std::optional<QString> qid;
    ReviewExtra extra;

    static std::optional<ReviewQuizState> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewQuizState &) const = default;

    // Whether the saved answers belong to the set's current question list.
    bool isCurrent(const ReviewSet &set) const;
    // The answers whose key reads as a decimal index.
    QMap<qint64, qint64> answersByIndex() const;
};

// Unknown keys are dropped.
struct ReviewPosition {
    std::optional<QString> card;
    std::optional<qint64> question;
    std::optional<QString> mode;

    // Nothing when a present field has the wrong type.
    static std::optional<ReviewPosition> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewPosition &) const = default;
};

// Unknown keys are dropped.
struct ReviewToday {
    QString day;
    qint64 right = 0;
    qint64 wrong = 0;

    // Nothing unless all three keys read.
    static std::optional<ReviewToday> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewToday &) const = default;
};

// Unknown keys are dropped.
struct ReviewHistoryArchive {
    struct Missed {
        ReviewQuestion question;
        std::optional<qint64> picked;

        static std::optional<Missed> fromJson(const QJsonValue &value);
        QJsonObject toJson() const;
        bool operator==(const Missed &) const = default;
    };
    struct Card {
        ReviewCard card;
        ReviewCardState state;

        static std::optional<Card> fromJson(const QJsonValue &value);
        QJsonObject toJson() const;
        bool operator==(const Card &) const = default;
    };

    QList<Missed> questions;
    QList<Card> cards;

    static std::optional<ReviewHistoryArchive> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewHistoryArchive &) const = default;
};

struct ReviewPracticeState {
    struct Entry {
        QString answer;
        std::optional<PracticeGrade> grade;
        bool gaveUp = false;
        QString at = QStringLiteral("1970-01-01T00:00:00Z");
        ReviewExtra extra;

        static std::optional<Entry> fromJson(const QJsonValue &value);
        // "grade" is written as null when absent.
        QJsonObject toJson() const;
        bool operator==(const Entry &) const = default;

        bool isEmpty() const { return answer.isEmpty() && !grade && !gaveUp; }
        // The later entry whole; on equal times the other one, unless only this one is graded.
        Entry merged(const Entry &other) const;
    };

    std::optional<QString> current;
    std::optional<QString> currentAt;
    QMap<QString, Entry> entries;
    ReviewExtra extra;

    static std::optional<ReviewPracticeState> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewPracticeState &) const = default;

    // Entries of both, the current item that was set later (ties to `other`), extras of both (`other` wins).
    ReviewPracticeState merged(const ReviewPracticeState &other) const;
};

struct ReviewProgress {
    // Card id → state; cards never rated or starred have none.
    QMap<QString, ReviewCardState> cards;
    std::optional<ReviewQuizState> quiz;
    std::optional<ReviewPosition> position;
    std::optional<ReviewToday> today;
    std::optional<ReviewHistoryArchive> history;
    std::optional<ReviewPracticeState> practice;
    ReviewExtra extra;

    static std::optional<ReviewProgress> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewProgress &) const = default;

    // This device's progress combined with another device's (`remote`) field by field, so that work done on
    // either is kept; `remoteWinsTies` gives the remote value the ties the rules leave open.
    ReviewProgress merged(const ReviewProgress &remote, bool remoteWinsTies) const;
};

// Texts as the merge compares them: canonically equivalent texts are equal.
bool reviewTextsEqual(const QString &a, const QString &b);
// The archive `base` with the missed questions and cards of `incoming` that it lacks, matched by text: a question
// already archived stays as it is; an archived card is replaced only by a state with more reps plus lapses.
ReviewHistoryArchive mergeHistoryArchive(const ReviewHistoryArchive &base, const ReviewHistoryArchive &incoming);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::ReviewCardState)
