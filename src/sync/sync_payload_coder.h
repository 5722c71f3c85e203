#pragma once
// The one form in which sync payloads are written, read and fingerprinted: JSON with sorted keys, dates as ISO 8601
// text in UTC with whole seconds ("2024-05-01T12:34:56Z"), bytes as Base64. Equal values always give equal bytes,
// so a fingerprint of them tells whether a record changed since it was last exchanged with the server.
#include "core/date.h"
#include "core/stored_json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace pelko {

// "2024-05-01T12:34:56Z": the fraction of a second is dropped.
QString syncPayloadDateText(Date date);
// A JSON string holding an ISO 8601 date-time, with or without a fraction of a second; one without a zone is read
// as UTC. Nothing for anything else.
std::optional<Date> readSyncPayloadDate(const QJsonValue &value);
// The payload's dates for records that write themselves with a date coding.
JsonDateCoding syncPayloadDateCoding();
// The bytes of `value` as the shared coder writes them; nothing when it cannot be encoded.
std::optional<QByteArray> encodeSyncPayload(const JsonValue &value);
// SHA-256 of the encoded value as 64 lower-case hex digits; nothing when it cannot be encoded.
std::optional<QString> contentHash(const JsonValue &value);

} // namespace pelko
