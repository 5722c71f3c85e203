/*
 * Reads and writes review sets with their cards, questions, practice items and cram sections as
 * JSON, and sorts sets into category sections. Reading is lenient: most fields that are missing or
 * of the wrong kind fall back to a default, while a value that is no object, or a set without a
 * usable id, is rejected. Writing mirrors reading, and optional fields that are absent get no key,
 * so absent and empty stay distinct where the reader keeps them apart. For the sections, each
 * set's category is first resolved from its own choice and its recordings, then the sets are
 * grouped in the order the caller gives.
 */
#include "review/review_set.h"

#include "core/date.h"
#include "core/internet_date.h"
#include "core/stored_json.h"
#include "review/review_item_id.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_set_detail {

// A missing key and a value that is no text both read as empty, so callers that must tell them
// apart use reviewText directly.
QString text(const QJsonObject &object, const QString &key)
{
    return reviewText(object.value(key)).value_or(QString());
}

// An empty text reads as absent.
std::optional<QString> nonEmptyText(const QJsonObject &object, const QString &key)
{
    std::optional<QString> value = reviewText(object.value(key));
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// Missing and unreadable lists both become empty, so a bad list does not cost the item that holds
// it.
QStringList textList(const QJsonObject &object, const QString &key)
{
    return reviewTextList(object.value(key)).value_or(QStringList());
}

// Entries trimmed, those left empty dropped.
QStringList trimmedEntries(const QStringList &entries)
{
    QStringList kept;
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

std::optional<ReviewSource> source(const QJsonObject &object)
{
    return ReviewSource::fromJson(object.value(u"source"_s));
}

// An absent source leaves the key out instead of writing null.
void insertSource(QJsonObject &object, const std::optional<ReviewSource> &source)
{
    if (source)
        object.insert(u"source"_s, source->toJson());
}

// The item's own id, or one made from its text when "id" is missing or not a text; an empty id is kept.
QString itemID(const QJsonObject &object, const QString &prefix, const QString &hashedText)
{
    // The argument of value_or is evaluated even when the item has its own id, so the text it is
    // made from must be read beforehand in either case.
    return reviewText(object.value(u"id"_s)).value_or(stableReviewItemID(prefix, hashedText));
}

// A category that is not in `known` counts as none, so a set never resolves to a category the
// caller does not have.
std::optional<QUuid> knownCategory(const std::optional<QUuid> &category, const QSet<QUuid> &known)
{
    if (category && known.contains(*category))
        return category;
    return std::nullopt;
}

} // namespace review_set_detail


// The recording id is required. A missing or null time is accepted as no time, but a time of
// another kind, such as "1200" as text, rejects the source; the item holding it is still read,
// without a source.
std::optional<ReviewSource> ReviewSource::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const std::optional<QString> recordingID = reviewText(object.value(u"recording_id"_s));
    const QJsonValue atMs = object.value(u"at_ms"_s);
    if (!value.isObject() || !recordingID || !(atMs.isUndefined() || atMs.isNull() || atMs.isDouble()))
        return std::nullopt;
    ReviewSource source{*recordingID, std::nullopt};
    if (atMs.isDouble())
        source.atMs = atMs.toDouble();
    return source;
}

QJsonObject ReviewSource::toJson() const
{
    QJsonObject object{{u"recording_id"_s, recordingID}};
    if (atMs)
        object.insert(u"at_ms"_s, *atMs);
    return object;
}

size_t qHash(const ReviewSource &source, size_t seed)
{
    // Hashing whether there is a time, besides the time itself, keeps a source without one from
    // sharing its hash input with a source at 0.
    return qHashMulti(seed, source.recordingID, source.atMs.has_value(), source.atMs.value_or(0.0));
}

// Only a value that is no object is rejected. Front and back are read before the id because a card
// without an id gets one made from them.
std::optional<ReviewCard> ReviewCard::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewCard card;
    card.front = review_set_detail::text(object, u"front"_s);
    card.back = review_set_detail::text(object, u"back"_s);
    // The separator keeps different splits of the same letters apart: "ab" with "c" and "a" with
    // "bc" would otherwise be hashed as the same text.
    card.id = review_set_detail::itemID(object, u"c"_s, card.front + QChar(0x0001) + card.back);
    card.chapter = reviewText(object.value(u"chapter"_s));
    card.source = review_set_detail::source(object);
    // Three states are kept, true, false and not given; toJson writes the key only for the first
    // two.
    if (const QJsonValue fromQuiz = object.value(u"from_quiz"_s); fromQuiz.isBool())
        card.fromQuiz = fromQuiz.toBool();
    // The list repeats the keys read above. A new field needs its key here too, or it would be
    // treated as unknown and carried a second time among the extras.
    card.extra = collectExtras(value, {u"id", u"front", u"back", u"chapter", u"source", u"from_quiz"});
    return card;
}

QJsonObject ReviewCard::toJson() const
{
    QJsonObject object{{u"id"_s, id}, {u"front"_s, front}, {u"back"_s, back}};
    insertIfPresent(object, u"chapter"_s, chapter);
    review_set_detail::insertSource(object, source);
    if (fromQuiz)
        object.insert(u"from_quiz"_s, *fromQuiz);
    encodeExtras(extra, object);
    return object;
}

std::optional<ReviewQuestion> ReviewQuestion::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewQuestion question;
    question.question = review_set_detail::text(object, u"question"_s);
    // Made from the question text alone, so choices, answer and explanation have no part in the
    // id.
    question.id = review_set_detail::itemID(object, u"q"_s, question.question);
    question.choices = review_set_detail::textList(object, u"choices"_s);
    // A missing or non-integer answer reads as 0, and isWrongAnswer then takes choice 0 as the
    // right one.
    question.answer = jsonInteger(object.value(u"answer"_s)).value_or(0);
    question.explanation = review_set_detail::text(object, u"explanation"_s);
    question.chapter = reviewText(object.value(u"chapter"_s));
    question.source = review_set_detail::source(object);
    question.extra
        = collectExtras(value, {u"id", u"question", u"choices", u"answer", u"explanation", u"chapter", u"source"});
    return question;
}

QJsonObject ReviewQuestion::toJson() const
{
    // These five keys are written even when empty; chapter and source appear only when present.
    QJsonObject object{{u"id"_s, id},
                       {u"question"_s, question},
                       {u"choices"_s, QJsonArray::fromStringList(choices)},
                       {u"answer"_s, answer},
                       {u"explanation"_s, explanation}};
    insertIfPresent(object, u"chapter"_s, chapter);
    review_set_detail::insertSource(object, source);
    encodeExtras(extra, object);
    return object;
}

std::optional<ReviewPracticeItem> ReviewPracticeItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewPracticeItem item;
    // Trimmed before the id is made, so " Why? " and "Why?" without ids are hashed as the same
    // text. Cards and questions hash their text untrimmed.
    item.question = review_set_detail::text(object, u"question"_s).trimmed();
    item.id = review_set_detail::itemID(object, u"p"_s, item.question);
    item.answer = review_set_detail::text(object, u"answer"_s).trimmed();
    item.points = review_set_detail::trimmedEntries(review_set_detail::textList(object, u"points"_s));
    item.kind = reviewText(object.value(u"kind"_s));
    // An empty chapter becomes absent here and in cram sections, while cards and questions keep it
    // as an empty text.
    item.chapter = review_set_detail::nonEmptyText(object, u"chapter"_s);
    item.source = review_set_detail::source(object);
    item.extra = collectExtras(value, {u"id", u"question", u"answer", u"points", u"kind", u"chapter", u"source"});
    return item;
}

QJsonObject ReviewPracticeItem::toJson() const
{
    QJsonObject object{{u"id"_s, id},
                       {u"question"_s, question},
                       {u"answer"_s, answer},
                       {u"points"_s, QJsonArray::fromStringList(points)}};
    insertIfPresent(object, u"kind"_s, kind);
    insertIfPresent(object, u"chapter"_s, chapter);
    review_set_detail::insertSource(object, source);
    encodeExtras(extra, object);
    return object;
}

// Accepts an object without text; the section that reads the list decides which points to keep.
std::optional<ReviewCramSection::Point> ReviewCramSection::Point::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return Point{review_set_detail::text(object, u"kind"_s), review_set_detail::text(object, u"text"_s).trimmed(),
                 review_set_detail::text(object, u"detail"_s).trimmed()};
}

QJsonObject ReviewCramSection::Point::toJson() const
{
    return {{u"kind"_s, kind}, {u"text"_s, text}, {u"detail"_s, detail}};
}

std::optional<ReviewCramSection> ReviewCramSection::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewCramSection section;
    section.title = review_set_detail::text(object, u"title"_s).trimmed();
    section.gist = review_set_detail::text(object, u"gist"_s).trimmed();
    const QList<Point> points
        = readWholeList<Point>(object.value(u"points"_s), Point::fromJson).value_or(QList<Point>());
    for (const Point &point : points) {
        // Text was trimmed when the point was read, so one of spaces only is dropped as well, even
        // if it has a detail.
        if (!point.text.isEmpty())
            section.points.append(point);
    }
    for (const QString &check : review_set_detail::textList(object, u"check"_s)) {
        // Trimming is only the test here: a blank entry is dropped, but " a " is kept with its
        // spaces, unlike the points of a practice item.
        if (!check.trimmed().isEmpty())
            section.check.append(check);
    }
    section.source = review_set_detail::source(object);
    section.chapter = review_set_detail::nonEmptyText(object, u"chapter"_s);
    return section;
}

QJsonObject ReviewCramSection::toJson() const
{
    QJsonObject object{{u"title"_s, title},
                       {u"gist"_s, gist},
                       {u"points"_s, reviewJsonArray(points, [](const Point &point) { return point.toJson(); })},
                       {u"check"_s, QJsonArray::fromStringList(check)}};
    review_set_detail::insertSource(object, source);
    insertIfPresent(object, u"chapter"_s, chapter);
    return object;
}

bool ReviewSetSection::operator==(const ReviewSetSection &other) const
{
    // Lists compare in order, so the same sets arranged differently make unequal sections.
    return categoryID == other.categoryID && sets == other.sets;
}

// The id is the one field that can reject an object; the others fall back to a default or stay
// absent.
std::optional<ReviewSet> ReviewSet::fromJson(const QJsonValue &value, const ReviewDecodeContext &context)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewSet set;
    // An id from the context takes precedence, and the one in the object is then not even looked
    // at, so a missing or malformed id there does no harm.
    if (const std::optional<QUuid> contextID = contextSyncItemID(context)) {
        set.id = *contextID;
    } else {
        const std::optional<QUuid> id = parseUuid(review_set_detail::text(object, u"id"_s));
        if (!id)
            return std::nullopt;
        set.id = *id;
    }
    set.title = review_set_detail::text(object, u"title"_s);
    // Falling back to the member's own value keeps the default declared in the type; language does
    // the same.
    set.kind = reviewText(object.value(u"kind"_s)).value_or(set.kind);
    set.recordingIDs = review_set_detail::textList(object, u"recording_ids"_s);
    set.chapters = readWholeMap<QStringList>(object.value(u"chapters"_s), reviewTextList)
                       .value_or(QMap<QString, QStringList>());
    // Kept as text and parsed only when the category is resolved, so a value that is no UUID is
    // still written back as it came.
    set.categoryID = reviewText(object.value(u"category_id"_s));
    set.language = reviewText(object.value(u"language"_s)).value_or(set.language);
    set.cards = readWholeList<ReviewCard>(object.value(u"cards"_s), ReviewCard::fromJson).value_or(QList<ReviewCard>());
    set.questions = readWholeList<ReviewQuestion>(object.value(u"questions"_s), ReviewQuestion::fromJson)
                        .value_or(QList<ReviewQuestion>());
    // Without a stored time the moment of reading is used, so reading the same JSON twice can give
    // two different times.
    set.createdAt = reviewText(object.value(u"created_at"_s)).value_or(internetDateTimeText(Date::now()));
    if (const QJsonValue edited = object.value(u"edited"_s); edited.isBool())
        set.edited = edited.toBool();
    // Translations, practice and cram stay optional instead of becoming empty, so toJson can leave
    // out a key that was not there. Cards and questions have no such state and are written even
    // when empty.
    set.translations = readWholeMap<ReviewTranslation>(object.value(u"translations"_s), ReviewTranslation::fromJson);
    set.practice = readWholeList<ReviewPracticeItem>(object.value(u"practice"_s), ReviewPracticeItem::fromJson);
    set.cram = readWholeList<ReviewCramSection>(object.value(u"cram"_s), ReviewCramSection::fromJson);
    set.extra = collectExtras(value, {u"id", u"title", u"kind", u"recording_ids", u"chapters", u"category_id",
                                      u"language", u"cards", u"questions", u"created_at", u"edited", u"translations",
                                      u"practice", u"cram"});
    return set;
}

QJsonObject ReviewSet::toJson() const
{
    // Generic, so one function serves each element type that has a toJson.
    const auto write = [](const auto &item) { return item.toJson(); };
    QJsonObject object{
        {u"id"_s, uuidText(id)},
        {u"title"_s, title},
        {u"kind"_s, kind},
        {u"recording_ids"_s, QJsonArray::fromStringList(recordingIDs)},
        {u"chapters"_s,
         reviewJsonObject(chapters, [](const QStringList &list) { return QJsonArray::fromStringList(list); })},
        {u"language"_s, language},
        {u"cards"_s, reviewJsonArray(cards, write)},
        {u"questions"_s, reviewJsonArray(questions, write)},
        {u"created_at"_s, createdAt},
        {u"edited"_s, edited},
    };
    insertIfPresent(object, u"category_id"_s, categoryID);
    if (translations)
        object.insert(u"translations"_s, reviewJsonObject(*translations, write));
    if (practice)
        object.insert(u"practice"_s, reviewJsonArray(*practice, write));
    if (cram)
        object.insert(u"cram"_s, reviewJsonArray(*cram, write));
    encodeExtras(extra, object);
    return object;
}

// A lecture follows its first recording before its own category; other kinds take their own
// category first and turn to the recordings only without one.
std::optional<QUuid> ReviewSet::resolvedCategoryID(const QHash<QUuid, std::optional<QUuid>> &recordingCategories,
                                                   const QSet<QUuid> &knownCategories) const
{
    const std::optional<QUuid> explicitCategory
        = review_set_detail::knownCategory(categoryID ? parseUuid(*categoryID) : std::nullopt, knownCategories);
    QList<QUuid> recordings;
    // Ids that do not parse are skipped, so the first recording below means the first readable
    // one.
    for (const QString &text : recordingIDs) {
        if (const std::optional<QUuid> recording = parseUuid(text))
            recordings.append(*recording);
    }
    if (kind == u"lecture"_s) {
        // Once the recording is found in the map its answer is final: if it has no category or an
        // unknown one, the lecture has none, even when the set names a category itself.
        if (!recordings.isEmpty() && recordingCategories.contains(recordings.first()))
            return review_set_detail::knownCategory(recordingCategories.value(recordings.first()), knownCategories);
        return explicitCategory;
    }
    if (explicitCategory)
        return explicitCategory;
    QList<std::optional<QUuid>> taken;
    for (const QUuid &recording : recordings) {
        // Recordings missing from the map have no say, but one that is there without a known
        // category adds an empty entry that counts in the vote.
        if (recordingCategories.contains(recording))
            taken.append(review_set_detail::knownCategory(recordingCategories.value(recording), knownCategories));
    }
    // The recordings must agree: A, A gives A, while A, B and A, none both give none. If every
    // entry is empty, the first is returned, which is also none.
    if (taken.isEmpty() || taken.count(taken.first()) != taken.size())
        return std::nullopt;
    return taken.first();
}

// An index outside the questions gives false, so an answer recorded for a question the set does
// not have is not counted as wrong.
bool ReviewSet::isWrongAnswer(qint64 questionIndex, qint64 chosen) const
{
    return questionIndex >= 0 && questionIndex < questions.size() && chosen != questions.at(questionIndex).answer;
}

// When there is a result, each set is in exactly one section. With sets in A, B and none and the
// order B, B, the result is a section for B and then one holding the A set and the set without a
// category.
std::optional<QList<ReviewSetSection>> reviewSetSections(const QList<ReviewSet> &sets,
                                                         const QList<QUuid> &categoryOrder,
                                                         const QHash<QUuid, std::optional<QUuid>> &recordingCategories,
                                                         const QSet<QUuid> &knownCategories)
{
    // Resolved once per set and matched to `sets` by index in both passes below, so the two lists
    // must stay the same length and order.
    QList<std::optional<QUuid>> resolved;
    for (const ReviewSet &set : sets)
        resolved.append(set.resolvedCategoryID(recordingCategories, knownCategories));
    QList<ReviewSetSection> sections;
    QSet<QUuid> listed;
    for (const QUuid &category : categoryOrder) {
        // A category repeated in the order would otherwise list its sets twice.
        if (listed.contains(category))
            continue;
        ReviewSetSection section{category, {}};
        for (qsizetype i = 0; i < sets.size(); ++i) {
            // An empty optional never equals a category, so sets without one are left for the last
            // section.
            if (resolved.at(i) == category)
                section.sets.append(sets.at(i));
        }
        // Categories without sets get no section and are not marked as listed.
        if (!section.sets.isEmpty()) {
            listed.insert(category);
            sections.append(section);
        }
    }
    // No section at all means there is nothing to group by, and the caller gets no value instead
    // of a single section holding everything.
    if (sections.isEmpty())
        return std::nullopt;
    ReviewSetSection rest;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        // Also takes sets whose category is known but missing from `categoryOrder`, so they do not
        // disappear from the result.
        if (!resolved.at(i) || !listed.contains(*resolved.at(i)))
            rest.sets.append(sets.at(i));
    }
    if (!rest.sets.isEmpty())
        sections.append(rest);
    return sections;
}

} // namespace pelko
