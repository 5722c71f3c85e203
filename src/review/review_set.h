#pragma once
// One review set and its items: flashcards, quiz questions, practice questions and the pre-exam cram sections,
// in the one JSON form the review file, the sync payload and review generation share. Records read leniently: a
// missing or mistyped field takes its default, a list or map reads whole or not at all, and only a set without
// a usable id (or a value that is no object) fails. Cards, questions, practice items and sets keep the keys they
// do not know in `extra`.
#include "model/translation_language.h"
#include "review/review_json.h"
#include "review/review_translation.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

// Where in which recording an item comes from. Unknown keys are dropped.
struct ReviewSource {
    QString recordingID;
    // Milliseconds from the recording's start.
    std::optional<double> atMs;

    // Nothing without a text "recording_id" or with an "at_ms" that is not a number.
    static std::optional<ReviewSource> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewSource &) const = default;
};

size_t qHash(const ReviewSource &source, size_t seed = 0);

struct ReviewCard {
    QString id;
    QString front;
    QString back;
    std::optional<QString> chapter;
    std::optional<ReviewSource> source;
    // Added from a missed quiz question.
    std::optional<bool> fromQuiz;
    ReviewExtra extra;

    static std::optional<ReviewCard> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewCard &) const = default;

    // The texts a translation of the card is made from: front, back.
    QStringList translationTexts() const { return {front, back}; }
};

// A multiple-choice question.
struct ReviewQuestion {
    QString id;
    QString question;
    QStringList choices;
    // The index of the correct choice; a stored index may lie outside `choices`.
    qint64 answer = 0;
    QString explanation;
    std::optional<QString> chapter;
    std::optional<ReviewSource> source;
    ReviewExtra extra;

    static std::optional<ReviewQuestion> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewQuestion &) const = default;

    // The question, each choice, the explanation.
    QStringList translationTexts() const;
    QString translationFingerprint() const;
};

// A free-text practice question.
struct ReviewPracticeItem {
    QString id;
    QString question;
    // The model answer.
    QString answer;
    QStringList points;
    // Review generation's label of the question's type, kept as given.
    std::optional<QString> kind;
    std::optional<QString> chapter;
    std::optional<ReviewSource> source;
    ReviewExtra extra;

    static std::optional<ReviewPracticeItem> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewPracticeItem &) const = default;

    // The question, the model answer, each point.
    QStringList translationTexts() const;
};

// The pre-exam overview of one lecture. Unknown keys are dropped.
struct ReviewCramSection {
    struct Point {
        QString kind;
        QString text;
        QString detail;

        static std::optional<Point> fromJson(const QJsonValue &value);
        QJsonObject toJson() const;
        bool operator==(const Point &) const = default;
    };

    QString title;
    QString gist;
    QList<Point> points;
    // Self-check questions, kept as written.
    QStringList check;
    std::optional<ReviewSource> source;
    std::optional<QString> chapter;

    static std::optional<ReviewCramSection> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    bool operator==(const ReviewCramSection &) const = default;

    // The title, the gist, each point's text and detail (empty ones keep their place), each check line.
    QStringList translationTexts() const;
    // The section in the translated texts, which follow translationTexts() place for place; nothing unless the
    // count matches. Kinds and source stay the section's own; a section without chapter gets its own title.
    std::optional<ReviewCramSection> applyingTranslation(const QStringList &texts) const;
};

struct ReviewSet;

// One section of the set list: the sets of one course category, or of none.
struct ReviewSetSection {
    std::optional<QUuid> categoryID;
    QList<ReviewSet> sets;

    bool operator==(const ReviewSetSection &) const;
};

struct ReviewSet {
    QUuid id;
    QString title;
    // "lecture" for a set made on one recording's review page, "custom" for one put together from chosen lectures.
    QString kind = QStringLiteral("custom");
    // The set's recordings as UUID texts, in whatever letter case they were stored.
    QStringList recordingIDs;
    // Chapter titles the set was made from, keyed by recording UUID text.
    QMap<QString, QStringList> chapters;
    std::optional<QString> categoryID;
    QString language = QStringLiteral("en");
    QList<ReviewCard> cards;
    QList<ReviewQuestion> questions;
    // Internet date-time in UTC, whole seconds.
    QString createdAt;
    bool edited = false;
    // Keyed by language code.
    std::optional<QMap<QString, ReviewTranslation>> translations;
    // Absent until practice questions were made for the set.
    std::optional<QList<ReviewPracticeItem>> practice;
    std::optional<QList<ReviewCramSection>> cram;
    ReviewExtra extra;

    // The id comes from the context when it holds the synced item's UUID, else from "id". Nothing when the value
    // is not an object or there is no id; everything else takes its default.
    static std::optional<ReviewSet> fromJson(const QJsonValue &value, const ReviewDecodeContext &context = {});
    QJsonObject toJson() const;
    bool operator==(const ReviewSet &) const = default;

    // The course category the set belongs to: a lecture set follows its first recording, a custom set its chosen
    // category or else the one category all its recordings share. `recordingCategories` maps a recording to its
    // category (or none); categories outside `knownCategories` count as none.
    std::optional<QUuid> resolvedCategoryID(const QHash<QUuid, std::optional<QUuid>> &recordingCategories,
                                            const QSet<QUuid> &knownCategories) const;
    // A saved answer is wrong only for a question that exists and a choice other than its answer.
    bool isWrongAnswer(qint64 questionIndex, qint64 chosen) const;

    // The stored translation of an item in the language `code`, or nothing when there is none or it is stale
    // (its texts changed since) or does not fit the item; the views then show the item untranslated.
    std::optional<ReviewTranslatedCard> translatedCard(const ReviewCard &card, const QString &code) const;
    std::optional<ReviewTranslatedQuestion> translatedQuestion(const ReviewQuestion &question,
                                                               const QString &code) const;
    // The item with its question, answer and points translated; id, kind, chapter, source and extra its own.
    std::optional<ReviewPracticeItem> translatedPracticeItem(const ReviewPracticeItem &item, const QString &code) const;
    // The cram section at `position`, translated.
    std::optional<ReviewCramSection> translatedCramSection(qsizetype position, const QString &code) const;
    // The languages the set is not already written in, in declaration order.
    QList<TranslationLanguage> translationTargets() const;
    // The set with `batch` merged into its translation in `code`, the batch winning: practice entries only where
    // they still fit the item as the set holds it now, and card and question entries cut to the set's items.
    ReviewSet applyingTranslations(const QString &code, const ReviewTranslationBatch &batch) const;
};

// The set list's sections in `categoryOrder`, then one of category none for the rest; nothing when no set falls
// into a listed category.
std::optional<QList<ReviewSetSection>> reviewSetSections(const QList<ReviewSet> &sets,
                                                         const QList<QUuid> &categoryOrder,
                                                         const QHash<QUuid, std::optional<QUuid>> &recordingCategories,
                                                         const QSet<QUuid> &knownCategories);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::ReviewSet)
