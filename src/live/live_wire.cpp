#include "live/live_wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_wire_detail {

// Reads the fields of one record; the first field that breaks the rules marks the whole record as failed.
class Reader
{
public:
    explicit Reader(const QJsonObject &json) : m_json(json) {}
    bool ok() const { return m_ok; }

    // On failure this returns an empty string, and flag() and integer() return false and 0
    // likewise. Those values also occur in good records, so only ok() tells them apart.
    QString text(const QString &key) { return required(key, &Reader::readText).value_or(QString()); }
    std::optional<QString> optionalText(const QString &key) { return optional(key, &Reader::readText); }
    bool flag(const QString &key) { return required(key, &Reader::readFlag).value_or(false); }
    std::optional<bool> optionalFlag(const QString &key) { return optional(key, &Reader::readFlag); }
    qint64 integer(const QString &key) { return required(key, &Reader::readInteger).value_or(0); }
    std::optional<qint64> optionalInteger(const QString &key) { return optional(key, &Reader::readInteger); }
    std::optional<double> optionalNumber(const QString &key) { return optional(key, &Reader::readNumber); }
    template<typename Record>
    std::optional<Record> optionalRecord(const QString &key)
    {
        return optional(key, &Reader::readRecord<Record>);
    }
    template<typename Record>
    std::optional<Record> record(const QString &key)
    {
        return required(key, &Reader::readRecord<Record>);
    }
    template<typename Record>
    QList<Record> list(const QString &key)
    {
        const QJsonValue value = m_json.value(key);
        if (!value.isArray())
            return fail<QList<Record>>().value_or(QList<Record>());
        QList<Record> result;
        // One bad element fails the list and with it the record: of three segments with one
        // lacking its "id", none is kept.
        for (const QJsonValue &element : value.toArray()) {
            const std::optional<Record> item = element.isObject() ? Record::fromJson(element.toObject())
                                                                  : std::nullopt;
            if (!item)
                return fail<QList<Record>>().value_or(QList<Record>());
            result.append(*item);
        }
        return result;
    }

private:
    // Records the failure and returns an empty optional of the caller's type, so that it can stand
    // directly in a return. Nothing sets m_ok back to true, so a later good field cannot hide an
    // earlier bad one.
    template<typename T>
    std::optional<T> fail()
    {
        m_ok = false;
        return std::nullopt;
    }
    template<typename T>
    std::optional<T> required(const QString &key, std::optional<T> (*read)(const QJsonValue &))
    {
        // A missing key yields an undefined value, which no read function accepts, so missing,
        // null and wrongly typed fields all fail here alike.
        const std::optional<T> value = read(m_json.value(key));
        return value ? value : fail<T>();
    }
    template<typename T>
    std::optional<T> optional(const QString &key, std::optional<T> (*read)(const QJsonValue &))
    {
        // Absence is tested before the type: "translation": null gives an empty optional and
        // leaves the record good, while "translation": 5 reaches the read function and fails it.
        const QJsonValue value = m_json.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        const std::optional<T> result = read(value);
        return result ? result : fail<T>();
    }
    static std::optional<QString> readText(const QJsonValue &value)
    {
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    }
    static std::optional<bool> readFlag(const QJsonValue &value)
    {
        return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
    }
    static std::optional<double> readNumber(const QJsonValue &value)
    {
        return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
    }
    static std::optional<qint64> readInteger(const QJsonValue &value)
    {
        // 2^63 itself is a double that no qint64 holds.
        constexpr double limit = 9223372036854775808.0;
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        // JSON numbers arrive as doubles, so 3.0 passes as 3 and 3.5 is refused. The range is
        // lopsided on purpose of the type: -2^63 fits a qint64 and 2^63 does not. The check must
        // precede the cast, which is undefined for a double out of range.
        if (number != std::trunc(number) || number < -limit || number >= limit)
            return std::nullopt;
        return qint64(number);
    }
    template<typename Record>
    static std::optional<Record> readRecord(const QJsonValue &value)
    {
        // A nested record that fails its own fromJson() comes back empty, which required() and
        // optional() count as a failure of the outer record too.
        return value.isObject() ? Record::fromJson(value.toObject()) : std::nullopt;
    }

    // Held by reference: the object must outlive the reader, so a reader is built over a named
    // object or a parameter, not a temporary.
    const QJsonObject &m_json;
    bool m_ok = true;
};

template<typename Record>
std::optional<Record> decodeReply(const QByteArray &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    // A reply that parses but is an array at the top is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return Record::fromJson(document.object());
}

// Takes the record by value, so its fields have been read before ok() is asked.
template<typename Record>
std::optional<Record> checked(const Reader &reader, Record record)
{
    return reader.ok() ? std::optional(std::move(record)) : std::nullopt;
}

} // namespace live_wire_detail

std::optional<LiveSegment> LiveSegment::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    // The values are matched to the struct by position, so this order must follow the declaration
    // of LiveSegment. Braces also evaluate them from left to right.
    LiveSegment segment{read.text(u"id"_s),           read.optionalInteger(u"seq"_s),
                        read.optionalNumber(u"start_ms"_s), read.optionalNumber(u"end_ms"_s),
                        read.text(u"text"_s),         read.optionalText(u"translation"_s),
                        read.optionalText(u"speaker"_s),    read.flag(u"final"_s)};
    return live_wire_detail::checked(read, std::move(segment));
}

std::optional<LiveNotesBody> LiveNotesBody::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveNotesBody body{read.text(u"format"_s), read.text(u"body"_s)};
    return live_wire_detail::checked(read, std::move(body));
}

std::optional<LiveNotes> LiveNotes::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveNotes notes{read.integer(u"version"_s), read.optionalRecord<LiveNotesBody>(u"notes"_s),
                    read.optionalText(u"device_name"_s), read.optionalText(u"updated_at"_s)};
    return live_wire_detail::checked(read, std::move(notes));
}

std::optional<LiveNotes> LiveNotes::decode(const QByteArray &reply)
{
    return live_wire_detail::decodeReply<LiveNotes>(reply);
}

// Fields are assigned by name here, as only part of what is read is kept. "device_id" is read and
// dropped, yet a session without it fails.
std::optional<LiveSession> LiveSession::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveSession session;
    session.id = read.text(u"id"_s);
    (void)read.text(u"device_id"_s);
    session.deviceName = read.text(u"device_name"_s);
    session.platform = read.text(u"platform"_s);
    session.status = read.text(u"status"_s);
    session.title = read.optionalText(u"title"_s);
    session.sourceLanguage = read.optionalText(u"source_language"_s);
    session.targetLanguage = read.optionalText(u"target_language"_s);
    session.startedAt = read.optionalText(u"started_at"_s);
    session.offsetMs = read.optionalNumber(u"offset_ms"_s);
    // Read only so that a field of the wrong type fails the session, as for every record.
    (void)read.optionalFlag(u"this_device"_s);
    (void)read.optionalText(u"recording_id"_s);
    (void)read.optionalText(u"end_reason"_s);
    (void)read.optionalInteger(u"seq"_s);
    (void)read.optionalInteger(u"segment_count"_s);
    (void)read.optionalInteger(u"notes_version"_s);
    (void)read.optionalNumber(u"elapsed_ms"_s);
    (void)read.optionalText(u"server_time"_s);
    (void)read.optionalText(u"continued_from"_s);
    (void)read.optionalFlag(u"away"_s);
    (void)read.optionalText(u"resumable_until"_s);
    (void)read.optionalText(u"category_id"_s);
    return live_wire_detail::checked(read, std::move(session));
}

std::optional<LiveEvents> LiveEvents::decode(const QByteArray &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    live_wire_detail::Reader read(json);
    LiveEvents events;
    // The default session only fills the gap: when the record is missing or bad the reader has
    // already failed, and the page is not handed out.
    events.session = read.record<LiveSession>(u"session"_s).value_or(LiveSession());
    events.segments = read.list<LiveSegment>(u"segments"_s);
    events.next = read.integer(u"next"_s);
    events.more = read.optionalFlag(u"more"_s);
    // Absent notes are fine, but notes that are present and malformed fail the whole page,
    // including its good segments.
    events.notes = read.optionalRecord<LiveNotes>(u"notes"_s);
    return live_wire_detail::checked(read, std::move(events));
}

} // namespace pelko
