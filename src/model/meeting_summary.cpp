/*
 * Turns a summary into JSON and back. Writing runs from toJson through encoded to bytes; reading
 * runs from decode, which parses the text, into fromJson, which takes the fields one by one.
 * Reading fails only for text that is not JSON or a value that is not an object. Both directions
 * spell out the same keys, so a new field needs its line in toJson, in fromJson and in the hash.
 */
#include "model/meeting_summary.h"

#include "model/json_lists.h"
#include "model/lenient_json.h"
#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace pelko {

JsonObject MeetingSummary::toJson() const
{
    JsonObject object{
        {u"basicInfo"_s, basicInfo.toJson()},
        {u"overview"_s, overview},
        {u"sections"_s, storedArray(sections)},
        {u"timeline"_s, storedArray(timeline)},
        {u"conclusion"_s, conclusion},
        {u"terms"_s, storedArray(terms)},
        {u"decisions"_s, storedArray(decisions)},
        {u"actionItems"_s, storedArray(actionItems)},
        {u"uncertainties"_s, jsonArray(uncertainties)},
        {u"cardSummary"_s, cardSummary},
    };
    // An unset flag leaves the key out, which keeps "not known" apart from false when the summary
    // is read again.
    object.insertIf(u"eventsChecked"_s, eventsChecked);
    return object;
}

std::optional<QByteArray> MeetingSummary::encoded() const
{
    return writeJson(toJson());
}

std::expected<MeetingSummary, SummaryDecodeError> MeetingSummary::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    const QJsonObject object = value.toObject();
    MeetingSummary summary;
    // Missing or unusable basic information becomes the default value instead of failing the whole
    // summary.
    summary.basicInfo = BasicInfo::fromJson(object.value(u"basicInfo")).value_or(BasicInfo());
    summary.overview = lenientString(object, u"overview");
    summary.sections = lossyList<TopicSection>(object, u"sections");
    summary.timeline = lossyList<TimelineEntry>(object, u"timeline");
    summary.conclusion = lenientString(object, u"conclusion");
    summary.terms = lossyList<GlossaryTerm>(object, u"terms");
    summary.decisions = lossyList<SourcedItem>(object, u"decisions");
    summary.actionItems = lossyList<ActionItem>(object, u"actionItems");
    summary.uncertainties = lenientStringList(object, u"uncertainties");
    summary.cardSummary = lenientString(object, u"cardSummary");
    // Only a JSON boolean counts; the text "true" or the number 1 leaves the flag unset.
    if (const QJsonValue checked = object.value(u"eventsChecked"); checked.isBool())
        summary.eventsChecked = checked.toBool();
    return summary;
}

std::expected<MeetingSummary, SummaryDecodeError> MeetingSummary::decode(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(SummaryDecodeError::notJson(error.errorString()));
    // Text such as [1] parses without an error, so the top level needs a check of its own.
    if (!document.isObject())
        return std::unexpected(SummaryDecodeError::notAnObject());
    return fromJson(document.object());
}

// Takes in the same members that operator== compares, so equal summaries get equal hashes for the
// same seed.
size_t qHash(const MeetingSummary &summary, size_t seed)
{
    return ValueHasher(seed)
        .add(summary.basicInfo)
        .add(summary.overview)
        .add(summary.sections)
        .add(summary.timeline)
        .add(summary.conclusion)
        .add(summary.terms)
        .add(summary.decisions)
        .add(summary.actionItems)
        .add(summary.uncertainties)
        .add(summary.cardSummary)
        .add(summary.eventsChecked)
        .result();
}

} // namespace pelko
