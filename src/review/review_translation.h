#pragma once
// A review set's texts in another language, kept inside the set under the language's code. Every translated item
// remembers in `src` the fingerprint of the texts it was made from, so a stale one can be told apart.
#include "review/review_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

// The translated item records read every field as required and keep no unknown keys.
struct ReviewTranslatedCard {
    QString front;
    QString back;
    QString src;

    static std::optional<ReviewTranslatedCard> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewTranslatedCard &) const = default;
};

struct ReviewTranslatedQuestion {
    QString question;
    QStringList choices;
    QString explanation;
    QString src;

    static std::optional<ReviewTranslatedQuestion> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewTranslatedQuestion &) const = default;
};

struct ReviewTranslatedPractice {
    QString question;
    QString answer;
    QStringList points;
    QString src;

    static std::optional<ReviewTranslatedPractice> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewTranslatedPractice &) const = default;
};

struct ReviewTranslatedCram {
    QStringList texts;
    QString src;

    static std::optional<ReviewTranslatedCram> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewTranslatedCram &) const = default;
};

struct ReviewTranslation {
    // Keyed by the section's position in the set's cram list, in decimal.
    std::optional<QMap<QString, ReviewTranslatedCram>> cram;
    // Keyed by item id.
    QMap<QString, ReviewTranslatedCard> cards;
    QMap<QString, ReviewTranslatedQuestion> questions;
    std::optional<QMap<QString, ReviewTranslatedPractice>> practice;
    ReviewExtra extra;

    // Nothing only when the value is not an object; one bad item costs the map it stands in, never the others.
    static std::optional<ReviewTranslation> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewTranslation &) const = default;
};

// The items a translation run finished in one batch, keyed the way ReviewTranslation keys them.
struct ReviewTranslationBatch {
    QMap<QString, ReviewTranslatedCard> cards;
    QMap<QString, ReviewTranslatedQuestion> questions;
    QMap<QString, ReviewTranslatedCram> cram;
    QMap<QString, ReviewTranslatedPractice> practice;

    bool isEmpty() const { return cards.isEmpty() && questions.isEmpty() && cram.isEmpty() && practice.isEmpty(); }
    bool operator==(const ReviewTranslationBatch &) const = default;
};

} // namespace pelko
