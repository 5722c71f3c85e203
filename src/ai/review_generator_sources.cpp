// Both ends of a review job: the lectures going out as sources, the finished job's result coming back, and the
// identifiers of the new items.
#include "ai/review_generator.h"

#include "core/grapheme_text.h"
#include "core/json_whole.h"
#include "core/stored_json.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "review/review_bounds.h"
#include "review/review_item_id.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <expected>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_generator_sources_detail {

// QJsonObject::value() gives Undefined for a missing key, so a key left out and a key set to null
// are treated alike.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// An optional list of objects: absent or null is none; anything else must be an array of objects.
template<typename T, typename Read>
bool readOptionalList(const QJsonValue &value, Read read, std::optional<QList<T>> &out)
{
    // `out` is left untouched here, so the caller's optional keeps telling "not given" apart from
    // an empty list.
    if (isAbsent(value))
        return true;
    // One failed read leaves `out` empty and returns false; the caller must look at the return
    // value, since an empty `out` alone also means an absent list.
    out = readWholeList<T>(value, read);
    return out.has_value();
}

// Malformed JSON, an empty body and a top-level array all end as nothing: fromJson() then yields a
// document that is null or holds no object.
std::optional<QJsonObject> bodyObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

} // namespace review_generator_sources_detail

// `source.project` is dereferenced without a check, so it must point to a live project for the
// whole call.
QJsonObject ReviewGenerator::sourcePayload(const Source &source) const
{
    const MeetingProject &project = *source.project;
    QString summary;
    // A summary document wins over the AI summary, even when its markdown is empty. The AI summary
    // is used only when `m_minutes` is set to render it; failing both, the key is still sent, with
    // an empty text.
    if (const std::optional<SummaryDocument> document = project.summaryDocument())
        summary = document->markdown();
    else if (const std::optional<MeetingSummary> ai = project.summary(); ai && m_minutes)
        summary = m_minutes(project, *ai);

    QJsonObject payload{{u"recording_id"_s, uuidText(project.id())},
                        {u"title"_s, graphemePrefix(project.displayTitle(), kTitleLimit)},
                        {u"summary"_s, summary}};
    // Category and chapters are left out of the payload when empty, while the three keys above are
    // present in every payload.
    if (source.category && !source.category->isEmpty())
        payload.insert(u"category"_s, graphemePrefix(*source.category, kCategoryLimit));
    if (!source.chapters.isEmpty())
        payload.insert(u"chapters"_s, QJsonArray::fromStringList(source.chapters));
    return payload;
}

QStringList ReviewGenerator::chapterTitles(const MeetingProject &project)
{
    const std::optional<MeetingSummary> summary = project.summary();
    return summary ? chapterTitles(*summary) : QStringList();
}

QStringList ReviewGenerator::chapterTitles(const MeetingSummary &summary)
{
    QStringList titles;
    for (const TopicSection &section : summary.sections) {
        // Only spaces and tabs make a title blank; a title of line breaks is kept, as the picker shows it.
        const bool blank = std::all_of(section.title.cbegin(), section.title.cend(),
                                       [](QChar c) { return c == u' ' || c == u'\t'; });
        // An empty title counts as blank too, because all_of is true over no characters.
        if (!blank)
            titles.append(section.title);
    }
    return titles;
}

std::expected<ReviewGenerator::Result, ReviewGenerator::ResultFault>
ReviewGenerator::Result::fromJson(const QByteArray &body)
{
    using namespace review_generator_sources_detail;
    const auto fault = [](ResultFault kind) { return std::unexpected(kind); };
    // Checked before parsing, so an oversized body never reaches the JSON parser. A body of
    // exactly kReplyByteLimit bytes still passes.
    if (body.size() > kReplyByteLimit)
        return fault(ResultFault::tooLarge);
    const std::optional<QJsonObject> object = bodyObject(body);
    if (!object)
        return fault(ResultFault::unreadable);
    // The bounds are tested on the raw object before any item is built, so a set that is both too
    // large and malformed inside reports tooLarge.
    if (review_bounds::setTooLarge(*object))
        return fault(ResultFault::tooLarge);
    Result result;
    const QJsonValue language = object->value(u"language"_s);
    // A missing language leaves the field as Result made it; a value of another type, such as a
    // number, rejects the whole result.
    if (!isAbsent(language)) {
        if (!language.isString())
            return fault(ResultFault::unreadable);
        result.language = language.toString();
    }
    // Cards and questions skip the absent check that practice and cram get below, and failure of
    // either one rejects the result.
    std::optional<QList<ReviewCard>> cards = readWholeList<ReviewCard>(object->value(u"cards"_s), ReviewCard::fromJson);
    std::optional<QList<ReviewQuestion>> questions
        = readWholeList<ReviewQuestion>(object->value(u"questions"_s), ReviewQuestion::fromJson);
    if (!cards || !questions)
        return fault(ResultFault::unreadable);
    result.cards = std::move(*cards);
    result.questions = std::move(*questions);
    // The || stops at the first list that cannot be read. No partial result escapes, because
    // `result` is returned only after every list was read.
    if (!readOptionalList(object->value(u"practice"_s), ReviewPracticeItem::fromJson, result.practice)
        || !readOptionalList(object->value(u"cram"_s), ReviewCramSection::fromJson, result.cram))
        return fault(ResultFault::unreadable);
    return result;
}

std::expected<QList<ReviewPracticeItem>, ReviewGenerator::ResultFault>
ReviewGenerator::practiceResult(const QByteArray &body)
{
    using namespace review_generator_sources_detail;
    if (body.size() > kReplyByteLimit)
        return std::unexpected(ResultFault::tooLarge);
    const std::optional<QJsonObject> object = bodyObject(body);
    if (!object)
        return std::unexpected(ResultFault::unreadable);
    // Only the practice list is measured and read here; other keys in the body are ignored.
    if (review_bounds::listTooLarge(object->value(u"practice"_s)))
        return std::unexpected(ResultFault::tooLarge);
    std::optional<QList<ReviewPracticeItem>> practice;
    if (!readOptionalList(object->value(u"practice"_s), ReviewPracticeItem::fromJson, practice))
        return std::unexpected(ResultFault::unreadable);
    // A reply without the list is a success with no items, the same to the caller as an empty
    // array.
    return practice.value_or(QList<ReviewPracticeItem>());
}

QList<ReviewPracticeItem> ReviewGenerator::renumberPractice(const QList<ReviewPracticeItem> &items)
{
    QList<ReviewPracticeItem> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).question.isEmpty())
            continue;
        ReviewPracticeItem item = items.at(i);
        // The number is the position in the input, not among the kept items: if the second of
        // three has no question, the others are numbered 1 and 3. The id an item came with is
        // replaced.
        item.id = newReviewItemID(u"p"_s, i + 1);
        kept.append(item);
    }
    return kept;
}

// With no account, language "en", no regeneration and one source with chapters A and B, the text
// is "|en|n|", the project's id, then "A,B". The order of sources and of chapters counts, so the
// same lectures listed differently give another signature.
QString ReviewGenerator::jobSignatureText(const std::optional<QString> &accountID, const QString &language,
                                          bool regenerate, const QList<Source> &sources)
{
    QStringList parts{accountID.value_or(QString()), language, regenerate ? u"r"_s : u"n"_s};
    for (const Source &source : sources)
        parts.append(uuidText(source.project->id()) + source.chapters.join(u','));
    return parts.join(u'|');
}

// Gives 64 lowercase hex digits whatever the length of the text; equal texts give equal
// signatures.
QString ReviewGenerator::jobSignature(const QString &signatureText)
{
    return QString::fromLatin1(QCryptographicHash::hash(signatureText.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace pelko
