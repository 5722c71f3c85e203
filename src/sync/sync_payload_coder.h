#pragma once
// The one form in which sync payloads are written, read and fingerprinted: JSON with sorted keys and no spaces,
// dates as ISO 8601 text in UTC with whole seconds ("2024-05-01T12:34:56Z"), bytes as padded standard Base64,
// absent optionals left out and whole numbers without ".0". Equal values always give equal bytes, so a fingerprint
// of them tells whether a record changed since it was last exchanged with the server. Every function here is pure
// and may be called from any thread.
#include "core/date.h"
#include "core/stored_json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <expected>
#include <optional>

namespace pelko {

// Why a payload, or one member of it, did not read.
struct SyncPayloadError {
    enum class Kind {
        keyNotFound,   // a member the form requires is missing
        valueNotFound, // a member the form requires is null
        typeMismatch,  // a member holds another JSON type than its field
        dataCorrupted, // the right type, but no value of the field (a bad date or Base64 text, a fraction for an
                       // integer), or no JSON object at all
    };
    Kind kind = Kind::dataCorrupted;
    // The member that failed; empty for the payload as a whole.
    QString key;
    QString description;

    bool operator==(const SyncPayloadError &) const = default;
};

template<typename T>
using SyncDecoded = std::expected<T, SyncPayloadError>;

// The value, or nothing when it did not read: how a lenient payload reads an optional field.
template<typename T>
std::optional<T> valueOrAbsent(const SyncDecoded<T> &decoded)
{
    return decoded ? std::optional<T>(*decoded) : std::nullopt;
}

// "2024-05-01T12:34:56Z": the fraction of a second is dropped.
QString syncPayloadDateText(Date date);
// The date as the payload's member: its text, or, for a date the decoder refuses (not a finite time, or outside the
// years 1 to 9999), a value the encoder cannot write, so that the payload holding it is never written at all (no
// fingerprint, no upload) rather than sent in a form that no device, this one included, can read back.
JsonValue syncPayloadDateValue(Date date);
// Padded standard Base64 without line breaks.
QString syncPayloadBytesText(const QByteArray &bytes);
// The shared encoder's settings: sorted keys, no spaces, "/" escaped. Dates and bytes come to it as text already
// (syncPayloadDateText, syncPayloadBytesText).
inline constexpr JsonWriteOptions syncPayloadEncoder{.sortedKeys = true, .escapeSlashes = true};
// The bytes of `value` as the shared encoder writes them; nothing when it cannot be encoded.
std::optional<QByteArray> encodeSyncPayload(const JsonValue &value);
// SHA-256 of the encoded value as 64 lower-case hex digits; nothing when it cannot be encoded.
std::optional<QString> contentHash(const JsonValue &value);

// A date must be a JSON string (anything else is a type mismatch). It is read as an internet date-time without a
// fraction of a second, then with one, then by the tolerant review-date reading (white space trimmed, a missing
// zone read as UTC); a text none of them accepts fails as "Bad ISO 8601 date: " followed by the text.
SyncDecoded<Date> syncPayloadDateDecoding(const QJsonValue &value);
// The same, for records that only need to know whether it read.
std::optional<Date> readSyncPayloadDate(const QJsonValue &value);
// The payload's dates for records that write themselves with a date coding.
JsonDateCoding syncPayloadDateCoding();
// The top-level object of a payload; anything else is data corrupted.
SyncDecoded<QJsonObject> decodeSyncPayloadDecoder(const QByteArray &data);

// The shared decoder, over one payload object: each member read as its field's type, dates by
// syncPayloadDateDecoding. A missing or null member is an error here; `ifPresent` reads an optional member, for
// which both mean absent. Each payload decides which errors spoil it and which give a default.
class SyncPayloadDecoder
{
public:
    explicit SyncPayloadDecoder(QJsonObject object) : m_object(std::move(object)) {}

    SyncDecoded<QString> text(const QString &key) const;
    SyncDecoded<bool> boolean(const QString &key) const;
    // A whole number that fits in 64 bits.
    SyncDecoded<qint64> integer(const QString &key) const;
    SyncDecoded<double> number(const QString &key) const;
    SyncDecoded<Date> date(const QString &key) const;
    // Padded standard Base64; anything else is data corrupted.
    SyncDecoded<QByteArray> bytes(const QString &key) const;
    // The 36-character form in either letter case.
    SyncDecoded<QUuid> uuid(const QString &key) const;
    SyncDecoded<QJsonObject> object(const QString &key) const;

    template<typename T>
    SyncDecoded<std::optional<T>> ifPresent(const QString &key, SyncDecoded<T> (SyncPayloadDecoder::*read)(
                                                                    const QString &) const) const
    {
        if (!isPresent(key))
            return std::optional<T>();
        SyncDecoded<T> value = (this->*read)(key);
        if (!value)
            return std::unexpected(value.error());
        return std::optional<T>(std::move(*value));
    }

private:
    bool isPresent(const QString &key) const;
    // The member when it is there, not null and of the given type.
    SyncDecoded<QJsonValue> member(const QString &key, QJsonValue::Type type) const;

    QJsonObject m_object;
};

} // namespace pelko
