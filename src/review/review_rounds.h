#pragma once
// The day's card round of each set and the set page's last mode, so that leaving a set and coming back on the
// same day resumes where the user was, and a new day starts fresh. Kept per account in "Review/rounds-<account>.json"
// beside the review file, never synchronised. The file is read strictly: anything unexpected in it starts the
// account's rounds over, which costs the user no more than a restarted round. Main thread only.
#include "review/review_progress.h"
#include "review/review_rating.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pelko {

struct ReviewSet;

// One day's run of the card view through a set's cards.
struct ReviewRound {
    // What one position of the round was rated.
    struct Rated {
        // The card's state before this rating, to replace the rating later.
        ReviewCardState before;
        ReviewRating rating = ReviewRating::again;
        // The rating put one more copy of the card at the end of `order`.
        bool appended = false;

        static std::optional<Rated> fromJson(const QJsonValue &value);
        QJsonObject toJson() const;
        bool operator==(const Rated &) const = default;
    };

    // The set's first card id when the round was saved; empty for a set without cards.
    QString generation;
    // Over all cards of the set, not only the due ones.
    bool allMode = false;
    // Card ids in the order shown; a card may come more than once.
    QStringList order;
    // The position being shown; the length of `order` once the view has gone through it.
    qint64 index = 0;
    // Position in `order` → its rating.
    QMap<qint64, Rated> rated;

    // Every key is required; nothing for a missing one or a value of the wrong kind.
    static std::optional<ReviewRound> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewRound &) const = default;

    // Gone through to the end, and no unrated position holds a card of `countingCardIDs`.
    bool isFinished(const QSet<QString> &countingCardIDs) const;

    // `rated` for an `order` with one entry inserted at `position`: ratings from there on move up by one, so each
    // stays with the card it was given to.
    static QMap<qint64, Rated> shiftRatedForInsert(const QMap<qint64, Rated> &rated, qint64 position);
    // `rated` for an `order` whose entry at `position` was removed: ratings above it move down by one. The removed
    // entry must carry no rating of its own (a round only drops unrated repeats), or the one above would land on it.
    static QMap<qint64, Rated> shiftRatedForRemoval(const QMap<qint64, Rated> &rated, qint64 position);
};

class ReviewRounds
{
public:
    // What is kept for one set.
    struct Saved {
        // The day text on which the entry was first saved.
        QString day;
        // The set page's last mode; only the set page knows what the codes mean.
        std::optional<qint64> mode;
        std::optional<ReviewRound> round;

        static std::optional<Saved> fromJson(const QJsonValue &value);
        QJsonObject toJson() const;
        bool operator==(const Saved &) const = default;
    };

    // Gives the account the review store is loaded for, or none.
    explicit ReviewRounds(std::function<std::optional<QString>()> account);

    // Reads the account's file when the account changed since the last read, keeping today's entries only.
    // False without an account.
    bool ensureLoaded();
    // The set's entry when it was saved today.
    std::optional<Saved> load(const ReviewSet &set);
    // Writes the file only when the mode changed.
    void saveMode(const ReviewSet &set, qint64 mode);
    // Writes the file only when the round changed.
    void saveRound(const ReviewSet &set, const ReviewRound &round);

    const QMap<QString, Saved> &saved() const { return m_saved; }
    static QString filePath(const QString &accountID);

private:
    // Today's entry of the set (a new one without one) through `change`; when it reports a change, the entry is
    // kept and every entry written.
    void update(const ReviewSet &set, const std::function<bool(Saved &)> &change);

    std::function<std::optional<QString>()> m_account;
    QMap<QString, Saved> m_saved;
    std::optional<QString> m_loadedUser;
};

} // namespace pelko
