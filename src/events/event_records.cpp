/*
 * Converts manual events to and from their stored JSON, hashes both event records, and builds the
 * texts that name events in marks and sync records. Writing leaves absent optional fields out, and
 * reading takes a missing field as absent or as its default, so the two directions fit together.
 * The key builders depend on their arguments alone, so the same event gets the same key wherever
 * it is computed.
 */
#include "events/event_records.h"

#include "core/sha256_hex.h"
#include "model/stored_object_reader.h"
#include "model/value_hasher.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pelko {
namespace event_records_detail {

// Stored forms come from older versions and other devices; QJsonValue already reads a text or a flag of the
// wrong type as empty or false, and an identifier that does not read is absent.
std::optional<QUuid> identifier(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? parseUuid(value.toString()) : std::nullopt;
}

} // namespace event_records_detail

const QStringList &ManualEvent::codingKeys()
{
    // This list, toJson and fromJson each name the fields separately, so a new field has to be
    // added to all three.
    static const QStringList keys{u"id"_s,         u"title"_s,    u"date"_s,       u"hasTime"_s,
                                  u"notes"_s,      u"remind"_s,   u"leadMinutes"_s, u"endDate"_s,
                                  u"location"_s,   u"categoryID"_s, u"undated"_s,   u"sourceProjectID"_s,
                                  u"sourceTitle"_s, u"day"_s};
    return keys;
}

JsonObject ManualEvent::toJson(JsonDateCoding dates) const
{
    JsonObject object{
        {u"id"_s, uuidText(id)},
        {u"title"_s, title},
        {u"date"_s, dates.write(date)},
        {u"hasTime"_s, hasTime},
        {u"notes"_s, notes},
        {u"remind"_s, remind},
        {u"leadMinutes"_s, leadMinutes},
    };
    // Optional fields are inserted at their place in the order of codingKeys(), between the ones
    // that are always written.
    if (endDate)
        object.insert(u"endDate"_s, dates.write(*endDate));
    object.insert(u"location"_s, location);
    if (categoryID)
        object.insert(u"categoryID"_s, uuidText(*categoryID));
    object.insert(u"undated"_s, undated);
    if (sourceProjectID)
        object.insert(u"sourceProjectID"_s, uuidText(*sourceProjectID));
    object.insert(u"sourceTitle"_s, sourceTitle);
    object.insertIf(u"day"_s, day);
    return object;
}

std::optional<ManualEvent> ManualEvent::fromJson(const QJsonValue &value, std::optional<QUuid> syncItemID,
                                                 JsonDateCoding dates)
{
    namespace d = event_records_detail;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ManualEvent event;
    // With a syncItemID the stored "id" is not even looked at, so a missing or malformed one
    // cannot refuse the event.
    const std::optional<QUuid> id = syncItemID ? syncItemID : d::identifier(object, u"id"_s);
    const QJsonValue title = object.value(u"title"_s);
    const std::optional<Date> date = dates.read(object.value(u"date"_s));
    // These three are checked together before the optionals are dereferenced below. Only the type
    // of the title counts: an empty title is accepted.
    if (!id || !title.isString() || !date)
        return std::nullopt;
    event.id = *id;
    event.title = title.toString();
    event.date = *date;
    event.hasTime = object.value(u"hasTime"_s).toBool();
    event.notes = object.value(u"notes"_s).toString();
    event.remind = object.value(u"remind"_s).toBool();
    // A number with a fraction is no count of minutes: it reads as no lead rather than a rounded one.
    event.leadMinutes = exactInteger(object.value(u"leadMinutes"_s)).value_or(0);
    // An end date that does not read is merely absent; unlike "date", it does not refuse the
    // event.
    event.endDate = dates.read(object.value(u"endDate"_s));
    event.location = object.value(u"location"_s).toString();
    event.categoryID = d::identifier(object, u"categoryID"_s);
    event.undated = object.value(u"undated"_s).toBool();
    event.sourceProjectID = d::identifier(object, u"sourceProjectID"_s);
    event.sourceTitle = object.value(u"sourceTitle"_s).toString();
    // Only an all-day event has a day; whatever a timed or undated one carries there is ignored.
    const QJsonValue day = object.value(u"day"_s);
    // Relies on hasTime and undated having been read above. A timed event stored with the day
    // "2025-03-07" comes back without it.
    if (!event.hasTime && !event.undated && day.isString())
        event.day = day.toString();
    return event;
}

// Takes in the same fields as the defaulted operator==. A field left out would only cause
// collisions, but one that equality ignores would break hashed containers.
size_t qHash(const ManualEvent &event, size_t seed)
{
    return ValueHasher(seed)
        .add(event.id).add(event.title).add(event.date).add(event.hasTime).add(event.notes).add(event.remind)
        .add(event.leadMinutes).add(event.endDate).add(event.location).add(event.categoryID).add(event.undated)
        .add(event.sourceProjectID).add(event.sourceTitle).add(event.day)
        .result();
}

size_t qHash(const StudyEvent &event, size_t seed)
{
    return ValueHasher(seed)
        .add(event.id).add(event.projectID).add(event.projectTitle).add(event.task).add(event.deadlineText)
        .add(event.due).add(event.hasTime).add(event.notes).add(event.remind).add(event.manualID).add(event.location)
        .add(event.leadMinutes).add(event.sameAs)
        .result();
}

// The task goes in unnormalized, so "Essay" and "essay" give different keys, and editing the task
// text gives the event a new key that marks under the old one no longer match.
QString aiEventKey(const QUuid &projectID, const QString &task)
{
    return uuidText(projectID) + u'|' + task;
}

QString manualEventKey(const QUuid &manualID)
{
    return u"manual|"_s + uuidText(manualID);
}

// The prefix is enough to tell the two kinds apart: a recording's key starts with a hexadecimal
// digit, which "m" is not.
bool isManualEventKey(const QString &eventKey)
{
    return eventKey.startsWith(u"manual|"_s);
}

// The digest cannot be turned back into the event key, so this text alone does not tell which
// event it marks.
QString eventMarkRecordKey(const QString &eventKey)
{
    return u"eventmark/"_s + sha256Hex(eventKey);
}

QString manualEventRecordKey(const QUuid &manualID)
{
    return u"manualevent/"_s + uuidText(manualID);
}

} // namespace pelko
