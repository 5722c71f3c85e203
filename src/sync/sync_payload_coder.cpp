/*
 * Turns payload values into their canonical bytes and fingerprints, and reads payload JSON back
 * field by field. On the way out, dates and bytes become text first, encodeSyncPayload writes the
 * whole value, and contentHash digests exactly those bytes, so a value that cannot be encoded has
 * no fingerprint either. On the way in, decodeSyncPayloadDecoder yields the top-level object that
 * a SyncPayloadDecoder is built over. Its typed readers go through one check for missing, null and
 * wrongly typed members and add only what their own type demands. Failures come back as error
 * values naming the member, so the caller decides what each one costs.
 */
#include "sync/sync_payload_coder.h"

#include "core/internet_date.h"
#include "core/json_value.h"
#include "core/module_loader.h"
#include "platform/crypto_module.h"
#include "review/review_dates.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_payload_coder_detail {

QString typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Bool: return u"a Boolean"_s;
    case QJsonValue::Double: return u"a number"_s;
    case QJsonValue::String: return u"a string"_s;
    case QJsonValue::Array: return u"an array"_s;
    case QJsonValue::Object: return u"an object"_s;
    // Both leave the switch for the shared text after it: neither holds a value to name.
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return u"null"_s;
}

SyncPayloadError typeMismatch(const QString &key, QJsonValue::Type expected, QJsonValue::Type found)
{
    return {SyncPayloadError::Kind::typeMismatch, key,
            u"Expected %1 but found %2 instead."_s.arg(typeName(expected), typeName(found))};
}

SyncPayloadError corrupted(const QString &key, const QString &description)
{
    return {SyncPayloadError::Kind::dataCorrupted, key, description};
}

// The encoder writes years 1 to 9999 only; a date read outside them could not be written back.
bool writable(Date date)
{
    // Must come before the cast below, because converting NaN or an infinity to an integer is
    // undefined.
    if (!std::isfinite(date.timeIntervalSince1970()))
        return false;
    // Rounds down, not toward zero, so times before 1970 land in the right second: -0.5 becomes
    // -1, still in 1969. Half a second before year 1 is likewise refused.
    const int year = QDateTime::fromSecsSinceEpoch(qint64(std::floor(date.timeIntervalSince1970())), Qt::UTC)
                         .date()
                         .year();
    return year >= 1 && year <= 9999;
}

// The Base64 alphabet with "=" only as padding at the end, in whole groups of four. Checked on the Latin-1 bytes,
// in which any other character already reads as "?"; without a branch per byte, since blobs are megabytes long.
bool isPaddedBase64(QByteArrayView text)
{
    static constexpr auto alphabet = [] {
        std::array<bool, 256> table{};
        for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    // Empty text passes, as zero whole groups, and later decodes to empty bytes.
    if (text.size() % 4 != 0)
        return false;
    qsizetype end = text.size();
    // Takes off at most two "=". "QQ==" leaves "QQ" to check, while "Q===" leaves "Q=", which
    // fails because "=" is not in the table.
    for (int padding = 0; padding < 2 && end > 0 && text[end - 1] == '='; ++padding)
        --end;
    bool valid = true;
    for (qsizetype i = 0; i < end; ++i)
        valid &= alphabet[static_cast<unsigned char>(text[i])];
    return valid;
}

} // namespace sync_payload_coder_detail

QString syncPayloadDateText(Date date)
{
    return internetDateTimeText(date);
}

JsonValue syncPayloadDateValue(Date date)
{
    if (!sync_payload_coder_detail::writable(date))
        return JsonValue(std::numeric_limits<double>::quiet_NaN());
    return JsonValue(syncPayloadDateText(date));
}

QString syncPayloadBytesText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> encodeSyncPayload(const JsonValue &value)
{
    return writeJson(value, syncPayloadEncoder);
}

std::optional<QString> contentHash(const JsonValue &value)
{
    const std::optional<QByteArray> bytes = encodeSyncPayload(value);
    if (!bytes)
        return std::nullopt;
    // The library's digest rather than QCryptographicHash: a lecture's payload is megabytes, and Qt's portable
    // SHA-256 alone took half of the time a fetched page may spend on each item. Qt's gives the same digest when
    // the library fails or its module cannot be loaded.
    CryptoModule *crypto = loadModule<CryptoModule>();
    // A module that is not there and a digest that failed both end as an empty optional, so the
    // one fallback below covers them.
    std::optional<QByteArray> digest = crypto ? crypto->sha256(*bytes) : std::nullopt;
    if (!digest)
        digest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest->toHex());
}

SyncDecoded<Date> syncPayloadDateDecoding(const QJsonValue &value)
{
    namespace detail = sync_payload_coder_detail;
    if (!value.isString())
        return std::unexpected(detail::typeMismatch({}, QJsonValue::String, value.type()));
    const QString text = value.toString();
    // The strict forms are tried before the tolerant one. "2024-05-01T12:34:56.5Z" fails here for
    // its fraction and is read by the second attempt.
    std::optional<Date> date = parseInternetDateTime(text, FractionalSeconds::forbidden);
    if (!date)
        date = parseInternetDateTime(text, FractionalSeconds::required);
    if (!date)
        date = parseFlexibleISODate(text);
    // The year range applies whichever reading succeeded. The error has no key, since only the
    // value is known here; SyncPayloadDecoder::date fills it in.
    if (!date || !detail::writable(*date))
        return std::unexpected(detail::corrupted({}, u"Bad ISO 8601 date: "_s + text));
    return *date;
}

// Drops the reason for a failure; use syncPayloadDateDecoding where the error has to be reported.
std::optional<Date> readSyncPayloadDate(const QJsonValue &value)
{
    return valueOrAbsent(syncPayloadDateDecoding(value));
}

JsonDateCoding syncPayloadDateCoding()
{
    return {[](Date date) { return JsonValue(syncPayloadDateText(date)); }, readSyncPayloadDate};
}

SyncDecoded<QJsonObject> decodeSyncPayloadDecoder(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(sync_payload_coder_detail::corrupted({}, u"Not JSON: "_s + error.errorString()));
    // Valid JSON can still be an array: "[1]" gets past the parse and is refused here.
    if (!document.isObject())
        return std::unexpected(sync_payload_coder_detail::corrupted({}, u"Not a JSON object."_s));
    return document.object();
}

// Looks at presence only. A member of the wrong type counts as present, so ifPresent reports a
// mismatch for it instead of treating it as absent.
bool SyncPayloadDecoder::isPresent(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    return !value.isUndefined() && !value.isNull();
}

// The order of the checks decides the kind of error. Reading "a" as a string gives keyNotFound
// from {}, valueNotFound from {"a":null} and typeMismatch from {"a":1}; with the type compared
// first, all three would be mismatches.
SyncDecoded<QJsonValue> SyncPayloadDecoder::member(const QString &key, QJsonValue::Type type) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined())
        return std::unexpected(SyncPayloadError{SyncPayloadError::Kind::keyNotFound, key, u"No value for key."_s});
    if (value.isNull())
        return std::unexpected(SyncPayloadError{SyncPayloadError::Kind::valueNotFound, key, u"Found null."_s});
    if (value.type() != type)
        return std::unexpected(sync_payload_coder_detail::typeMismatch(key, type, value.type()));
    return value;
}

SyncDecoded<QString> SyncPayloadDecoder::text(const QString &key) const
{
    const SyncDecoded<QJsonValue> value = member(key, QJsonValue::String);
    if (!value)
        return std::unexpected(value.error());
    return value->toString();
}

// Nothing is converted: a 1 or a "true" is a type mismatch.
SyncDecoded<bool> SyncPayloadDecoder::boolean(const QString &key) const
{
    const SyncDecoded<QJsonValue> value = member(key, QJsonValue::Bool);
    if (!value)
        return std::unexpected(value.error());
    return value->toBool();
}

SyncDecoded<qint64> SyncPayloadDecoder::integer(const QString &key) const
{
    const SyncDecoded<QJsonValue> value = member(key, QJsonValue::Double);
    if (!value)
        return std::unexpected(value.error());
    // Given the JSON value itself and not its double, which cannot hold every whole number above
    // 2^53: 9007199254740993 would turn into 9007199254740992. A fraction such as 1.5 ends as
    // corrupted data below.
    if (const std::optional<qint64> whole = jsonInteger(*value))
        return *whole;
    return std::unexpected(sync_payload_coder_detail::corrupted(
        key, u"Number %1 is not a whole number that fits."_s.arg(value->toDouble())));
}

SyncDecoded<double> SyncPayloadDecoder::number(const QString &key) const
{
    const SyncDecoded<QJsonValue> value = member(key, QJsonValue::Double);
    if (!value)
        return std::unexpected(value.error());
    if (!std::isfinite(value->toDouble()))
        return std::unexpected(sync_payload_coder_detail::corrupted(key, u"Number out of range."_s));
    return value->toDouble();
}

SyncDecoded<Date> SyncPayloadDecoder::date(const QString &key) const
{
    // For a missing or null member, member() is sure to fail, so taking its error without a check
    // is valid and tells the two cases apart.
    if (!isPresent(key))
        return std::unexpected(member(key, QJsonValue::String).error());
    SyncDecoded<Date> date = syncPayloadDateDecoding(m_object.value(key));
    // The decoding leaves the key empty; without this the error would read as one about the whole
    // payload.
    if (!date)
        date.error().key = key;
    return date;
}

SyncDecoded<QByteArray> SyncPayloadDecoder::bytes(const QString &key) const
{
    const SyncDecoded<QString> value = text(key);
    if (!value)
        return std::unexpected(value.error());
    const QByteArray latin1 = value->toLatin1();
    // The form is checked before decoding, so text without its padding is refused: "QQ==" gives
    // the single byte "A", "QQ" is corrupted data. A failure of the decoder itself falls through
    // to the same error.
    if (sync_payload_coder_detail::isPaddedBase64(latin1)) {
        auto decoded = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return std::move(*decoded);
    }
    return std::unexpected(sync_payload_coder_detail::corrupted(key, u"Invalid Base64 data."_s));
}

// Text of the right JSON type that is no UUID is corrupted data, not a type mismatch, and the
// error quotes it.
SyncDecoded<QUuid> SyncPayloadDecoder::uuid(const QString &key) const
{
    const SyncDecoded<QString> value = text(key);
    if (!value)
        return std::unexpected(value.error());
    if (const std::optional<QUuid> id = parseUuid(*value))
        return *id;
    return std::unexpected(sync_payload_coder_detail::corrupted(key, u"Invalid UUID string: "_s + *value));
}

// A decoder built over the returned object names keys relative to that object, without the key it
// was found under.
SyncDecoded<QJsonObject> SyncPayloadDecoder::object(const QString &key) const
{
    const SyncDecoded<QJsonValue> value = member(key, QJsonValue::Object);
    if (!value)
        return std::unexpected(value.error());
    return value->toObject();
}

} // namespace pelko
