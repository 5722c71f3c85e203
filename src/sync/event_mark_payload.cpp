/*
 * Builds a mark's payload from an event's state, writes it as JSON and reads it back with defaults
 * for what may be missing.
 */
#include "sync/event_mark_payload.h"

using namespace Qt::StringLiterals;

namespace pelko {

EventMarkPayload EventMarkPayload::ofEvent(const QString &eventKey, bool done, bool hidden)
{
    // False becomes absent, so a mark that hides nothing is written without the key.
    return EventMarkPayload{1, eventKey, done, hidden ? std::optional(true) : std::nullopt};
}

JsonObject EventMarkPayload::toJson() const
{
    JsonObject object{{u"v"_s, v}, {u"eventID"_s, eventID}, {u"done"_s, done}};
    object.insertIf(u"hidden"_s, hidden);
    return object;
}

SyncDecoded<EventMarkPayload> EventMarkPayload::decode(const QByteArray &data)
{
    const SyncDecoded<QJsonObject> object = decodeSyncPayloadDecoder(data);
    if (!object)
        return std::unexpected(object.error());
    const SyncPayloadDecoder in(*object);
    const SyncDecoded<QString> eventID = in.text(u"eventID"_s);
    if (!eventID)
        return std::unexpected(eventID.error());
    EventMarkPayload payload;
    payload.eventID = *eventID;
    payload.v = in.integer(u"v"_s).value_or(1);
    payload.done = in.boolean(u"done"_s).value_or(false);
    // Stays absent instead of turning into false, so toJson adds no "hidden" to a mark that came
    // without one.
    payload.hidden = valueOrAbsent(in.boolean(u"hidden"_s));
    return payload;
}

} // namespace pelko
