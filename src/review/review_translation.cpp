/*
 * Converts a review set's translations between their stored JSON and values.
 * ReviewTranslation::fromJson hands each of its four maps to readWholeMap together with the reader
 * of the item record, and those readers fetch their fields through readTexts and readList. The
 * records are strict: one missing or wrongly typed field makes the item fail. The translation
 * around them is lenient: it fails only when it is not an object, and keeps keys it does not know
 * for writing back. The toJson methods use the same key names, so a renamed key has to change on
 * both sides.
 */
#include "review/review_translation.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_translation_detail {

// Reads each named text field; nothing when one is missing or not a text.
bool readTexts(const QJsonObject &object, std::initializer_list<std::pair<QString, QString *>> fields)
{
    // Fields before the failing one have already been written, so a caller must throw its record
    // away on false, as the fromJson methods here do by returning nothing.
    for (const auto &[key, target] : fields) {
        const std::optional<QString> text = reviewText(object.value(key));
        if (!text)
            return false;
        *target = *text;
    }
    return true;
}

// Leaves the target as it was when the value is missing or is not a list of texts.
bool readList(const QJsonObject &object, const QString &key, QStringList &target)
{
    const std::optional<QStringList> list = reviewTextList(object.value(key));
    if (list)
        target = *list;
    return list.has_value();
}

} // namespace review_translation_detail


std::optional<ReviewTranslatedCard> ReviewTranslatedCard::fromJson(const QJsonValue &value)
{
    ReviewTranslatedCard card;
    // For a value that is not an object Qt gives an empty object here, so making it before the
    // isObject() test does no harm.
    const QJsonObject object = value.toObject();
    if (!value.isObject()
        || !review_translation_detail::readTexts(
            object, {{u"front"_s, &card.front}, {u"back"_s, &card.back}, {u"src"_s, &card.src}}))
        return std::nullopt;
    return card;
}

QJsonObject ReviewTranslatedCard::toJson() const
{
    return {{u"front"_s, front}, {u"back"_s, back}, {u"src"_s, src}};
}

std::optional<ReviewTranslatedQuestion> ReviewTranslatedQuestion::fromJson(const QJsonValue &value)
{
    ReviewTranslatedQuestion question;
    const QJsonObject object = value.toObject();
    // The list is read first and the texts after it; the order does not affect the result, since
    // either failure discards the whole question.
    if (!value.isObject() || !review_translation_detail::readList(object, u"choices"_s, question.choices)
        || !review_translation_detail::readTexts(object, {{u"question"_s, &question.question},
                                  {u"explanation"_s, &question.explanation},
                                  {u"src"_s, &question.src}}))
        return std::nullopt;
    return question;
}

QJsonObject ReviewTranslatedQuestion::toJson() const
{
    return {{u"question"_s, question},
            {u"choices"_s, QJsonArray::fromStringList(choices)},
            {u"explanation"_s, explanation},
            {u"src"_s, src}};
}

std::optional<ReviewTranslatedPractice> ReviewTranslatedPractice::fromJson(const QJsonValue &value)
{
    ReviewTranslatedPractice practice;
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !review_translation_detail::readList(object, u"points"_s, practice.points)
        || !review_translation_detail::readTexts(object, {{u"question"_s, &practice.question},
                                  {u"answer"_s, &practice.answer},
                                  {u"src"_s, &practice.src}}))
        return std::nullopt;
    return practice;
}

QJsonObject ReviewTranslatedPractice::toJson() const
{
    // The key order in this list has no meaning: QJsonObject keeps its keys sorted.
    return {{u"question"_s, question},
            {u"answer"_s, answer},
            {u"points"_s, QJsonArray::fromStringList(points)},
            {u"src"_s, src}};
}

std::optional<ReviewTranslatedCram> ReviewTranslatedCram::fromJson(const QJsonValue &value)
{
    ReviewTranslatedCram cram;
    const QJsonObject object = value.toObject();
    if (!value.isObject() || !review_translation_detail::readList(object, u"texts"_s, cram.texts)
        || !review_translation_detail::readTexts(object, {{u"src"_s, &cram.src}}))
        return std::nullopt;
    return cram;
}

QJsonObject ReviewTranslatedCram::toJson() const
{
    return {{u"texts"_s, QJsonArray::fromStringList(texts)}, {u"src"_s, src}};
}

std::optional<ReviewTranslation> ReviewTranslation::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ReviewTranslation translation;
    // Kept optional, unlike cards and questions: a missing or unreadable map stays apart from an
    // empty one, and toJson() then writes no "cram" key.
    translation.cram = readWholeMap<ReviewTranslatedCram>(object.value(u"cram"_s), ReviewTranslatedCram::fromJson);
    // A missing or unreadable map becomes an empty one, so a translation read without "cards" is
    // written back with an empty "cards" object.
    translation.cards = readWholeMap<ReviewTranslatedCard>(object.value(u"cards"_s), ReviewTranslatedCard::fromJson)
                            .value_or(QMap<QString, ReviewTranslatedCard>());
    translation.questions
        = readWholeMap<ReviewTranslatedQuestion>(object.value(u"questions"_s), ReviewTranslatedQuestion::fromJson)
              .value_or(QMap<QString, ReviewTranslatedQuestion>());
    translation.practice
        = readWholeMap<ReviewTranslatedPractice>(object.value(u"practice"_s), ReviewTranslatedPractice::fromJson);
    // The names listed here must match the maps read above. A key read above but not listed would
    // also land in the extras and be handled twice on writing.
    translation.extra = collectExtras(value, {u"cram", u"cards", u"questions", u"practice"});
    return translation;
}

QJsonObject ReviewTranslation::toJson() const
{
    QJsonObject object;
    // A generic lambda, because the four maps hold different record types that share nothing but a
    // toJson() method.
    const auto write = [](const auto &item) { return item.toJson(); };
    if (cram)
        object.insert(u"cram"_s, reviewJsonObject(*cram, write));
    object.insert(u"cards"_s, reviewJsonObject(cards, write));
    object.insert(u"questions"_s, reviewJsonObject(questions, write));
    // An empty practice map is still written; only one that was never there is left out.
    if (practice)
        object.insert(u"practice"_s, reviewJsonObject(*practice, write));
    // Puts back the keys collected while reading, so data this code does not know survives a read
    // and a write.
    encodeExtras(extra, object);
    return object;
}

} // namespace pelko
