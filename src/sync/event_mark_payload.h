#pragma once
// Whether the user marked one event done or hid it, as the sync engine carries it (item kind "eventmark"; the item
// id is the short digest of the event key, the key itself travels in `eventID`). Read leniently: only the event
// key is required. An absent `hidden` means the mark never hid the event and differs from an explicit false.
#include "core/stored_json.h"
#include "sync/sync_payload_coder.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelko {

struct EventMarkPayload {
    qint64 v = 1;
    QString eventID;
    bool done = false;
    std::optional<bool> hidden;

    // The mark of an event as this device holds it, the one form every device uploads: `hidden` only when hidden.
    static EventMarkPayload ofEvent(const QString &eventKey, bool done, bool hidden);

    // Every field under its own name; no "hidden" when it is absent.
    JsonObject toJson() const;
    // Fails only when the data is no JSON object or "eventID" is not a string.
    static SyncDecoded<EventMarkPayload> decode(const QByteArray &data);

    bool operator==(const EventMarkPayload &) const = default;
};

} // namespace pelko
