/*
 * Turns the JSON of live-session replies into typed records and back. A reply's bytes are parsed
 * to one JSON object, which a record's fromJson reads field by field through a Reader; failures
 * gather in that Reader, and a final check decides whether the filled record or nothing is
 * returned. Nested records take the same path, so a bad field deep inside travels up to the
 * outermost record. LivePresence departs from this by giving each field its own Reader, so one bad
 * field costs only itself. In the other direction toJson chains calls on a Writer under the same
 * keys. LiveError decodes its stored body on demand with the same tools.
 */
#include "live/wire/live_wire.h"

#include "core/grapheme_text.h"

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
    // Keeps a reference to the object, not a copy, so the object must outlive the Reader. The
    // fromJson methods meet this by building a local Reader over their own parameter.
    explicit Reader(const QJsonObject &json) : m_json(json) {}
    // Meaningful once the reads are done: it covers the fields asked for so far, and unknown keys
    // in the object never affect it.
    bool ok() const { return m_ok; }

    // A failed read still returns a value, here an empty string, so the caller can go on filling
    // its record. That value can't be told from a real empty string; ok() must be asked before the
    // record is used.
    QString text(const QString &key) { return required(key, &Reader::readText).value_or(QString()); }
    // Nothing comes back both for an absent field and for one of the wrong type. The difference is
    // kept in ok(), which turns false in the second case.
    std::optional<QString> optionalText(const QString &key) { return optional(key, &Reader::readText); }
    bool flag(const QString &key) { return required(key, &Reader::readFlag).value_or(false); }
    std::optional<bool> optionalFlag(const QString &key) { return optional(key, &Reader::readFlag); }
    qint64 integer(const QString &key) { return required(key, &Reader::readInteger).value_or(0); }
    std::optional<qint64> optionalInteger(const QString &key) { return optional(key, &Reader::readInteger); }
    std::optional<double> optionalNumber(const QString &key) { return optional(key, &Reader::readNumber); }
    // The nested record's fromJson runs its own Reader; when it returns nothing for a present
    // object, this Reader fails too.
    template<typename Record>
    std::optional<Record> optionalRecord(const QString &key)
    {
        return optional(key, &Reader::readRecord<Record>);
    }
    // Unlike text() or integer() this returns an optional, so the caller picks the placeholder to
    // use after a failure.
    template<typename Record>
    std::optional<Record> record(const QString &key)
    {
        return required(key, &Reader::readRecord<Record>);
    }
    // The array itself is required: a missing key fails the record, while an empty array is a
    // valid empty list.
    template<typename Record>
    QList<Record> list(const QString &key)
    {
        const QJsonValue value = m_json.value(key);
        if (!value.isArray())
            return fail<QList<Record>>().value_or(QList<Record>());
        QList<Record> result;
        // Stops at the first element that isn't an object or doesn't decode and gives up the ones
        // already read, so a caller never gets a shortened list that looks complete.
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
    // The flag is set here and never cleared, so a later good read can't hide an earlier failure.
    // The template parameter just gives the empty optional the type that the calling return needs.
    template<typename T>
    std::optional<T> fail()
    {
        m_ok = false;
        return std::nullopt;
    }
    // A missing key reads as an undefined value, which each read function rejects for its type, so
    // missing, null and mistyped all arrive here as one empty optional.
    template<typename T>
    std::optional<T> required(const QString &key, std::optional<T> (*read)(const QJsonValue &))
    {
        const std::optional<T> value = read(m_json.value(key));
        return value ? value : fail<T>();
    }
    template<typename T>
    std::optional<T> optional(const QString &key, std::optional<T> (*read)(const QJsonValue &))
    {
        const QJsonValue value = m_json.value(key);
        // Absence has to be settled before the read function is called, because that function
        // would reject undefined and null just as it rejects a wrong type.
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
    // JSON has one number type, so wholeness is checked on the double: 3.0 gives 3, while 3.5
    // differs from its truncation 3.0 and gives nothing.
    static std::optional<qint64> readInteger(const QJsonValue &value)
    {
        // 2^63 itself is a double that no qint64 holds.
        constexpr double limit = 9223372036854775808.0;
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        // The range is closed below and open above: -2^63 is the smallest qint64 and passes, 2^63
        // is one past the largest and doesn't. The test must come before the cast, since
        // converting a double outside the range is undefined behaviour.
        if (number != std::trunc(number) || number < -limit || number >= limit)
            return std::nullopt;
        return qint64(number);
    }
    template<typename Record>
    static std::optional<Record> readRecord(const QJsonValue &value)
    {
        return value.isObject() ? Record::fromJson(value.toObject()) : std::nullopt;
    }

    // Makes a Reader usable only while the object it was given is alive.
    const QJsonObject &m_json;
    // Starts true, so a record whose fields are all optional decodes even from an empty object.
    bool m_ok = true;
};

// Writes the fields of one record: required ones always, optional ones only when present (never as null).
class Writer
{
public:
    // Returns the Writer itself so that calls chain. Which jsonOf runs is settled by the value's
    // type at compile time.
    template<typename T>
    Writer &put(const QString &key, const T &value)
    {
        m_json.insert(key, jsonOf(value));
        return *this;
    }
    // Being the more specialised template, this overload wins for optionals. An absent field
    // leaves no key, and Reader::optional reads a missing key as absent again, so absence survives
    // a round trip.
    template<typename T>
    Writer &put(const QString &key, const std::optional<T> &value)
    {
        if (value)
            m_json.insert(key, jsonOf(*value));
        return *this;
    }
    // An empty list is still written as an empty array, because Reader::list fails on a missing
    // key.
    template<typename Record>
    Writer &putList(const QString &key, const QList<Record> &records)
    {
        QJsonArray array;
        for (const Record &record : records)
            array.append(record.toJson());
        m_json.insert(key, array);
        return *this;
    }
    QJsonObject json() const { return m_json; }

private:
    static QJsonValue jsonOf(const QString &value) { return value; }
    static QJsonValue jsonOf(bool value) { return value; }
    static QJsonValue jsonOf(qint64 value) { return value; }
    static QJsonValue jsonOf(double value) { return value; }
    // Chosen when no plain overload above matches the type exactly; the type must then have a
    // toJson.
    template<typename Record>
    static QJsonValue jsonOf(const Record &record)
    {
        return record.toJson();
    }
    QJsonObject m_json;
};

// Text that doesn't parse and valid JSON with another top level, such as an array, both give
// nothing. An empty reply does as well.
std::optional<QJsonObject> replyObject(const QByteArray &reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The shared route of the strict decode methods. Nothing is returned without saying whether the
// parse or the record failed.
template<typename Record>
std::optional<Record> decodeReply(const QByteArray &reply)
{
    const std::optional<QJsonObject> json = replyObject(reply);
    return json ? Record::fromJson(*json) : std::nullopt;
}

// Must be called after the last read, since it looks at the failure flag just once. The record is
// taken by value so that it can be moved into the result.
template<typename Record>
std::optional<Record> checked(const Reader &reader, Record record)
{
    return reader.ok() ? std::optional(std::move(record)) : std::nullopt;
}

// The body of a refused notes save: the server's notes at the top level, or inside its error.
struct ConflictBody {
    struct E {
        std::optional<qint64> version;
        std::optional<LiveNotesBody> notes;
        std::optional<QString> deviceName;
        static std::optional<E> fromJson(const QJsonObject &json)
        {
            Reader read(json);
            // The braces fill the members in declaration order, and the language evaluates them
            // left to right. Reordering the members without these reads would put values in the
            // wrong place, and the two device name and version types would not always catch it.
            E e{read.optionalInteger(u"version"_s), read.optionalRecord<LiveNotesBody>(u"notes"_s),
                read.optionalText(u"device_name"_s)};
            return checked(read, std::move(e));
        }
    };
    // Optional although a conflict needs it: a body that carries its version inside the error must
    // still decode, so that conflictNotes() can look there.
    std::optional<qint64> version;
    std::optional<LiveNotesBody> notes;
    std::optional<QString> deviceName;
    std::optional<E> error;
    static std::optional<ConflictBody> fromJson(const QJsonObject &json)
    {
        Reader read(json);
        // The error is read by the same strict rules, so one that is present but not an object,
        // such as a plain string, fails the whole body, even beside a good top-level version.
        ConflictBody body{read.optionalInteger(u"version"_s), read.optionalRecord<LiveNotesBody>(u"notes"_s),
                          read.optionalText(u"device_name"_s), read.optionalRecord<E>(u"error"_s)};
        return checked(read, std::move(body));
    }
};

// The body of a refusal that names the session in the way.
struct SessionBody {
    std::optional<LiveSession> session;
    static std::optional<SessionBody> fromJson(const QJsonObject &json)
    {
        Reader read(json);
        // The session is optional, so a refusal body without one decodes to an empty SessionBody,
        // whereas a malformed session gives no SessionBody.
        SessionBody body{read.optionalRecord<LiveSession>(u"session"_s)};
        return checked(read, std::move(body));
    }
};

// A tolerant field: its value when it reads, else nothing, without failing anything else.
template<typename T>
std::optional<T> tolerant(const QJsonObject &json, const QString &key,
                          std::optional<T> (Reader::*read)(const QString &))
{
    // A fresh Reader for the one field keeps its failure flag from reaching the fields read before
    // or after.
    Reader reader(json);
    std::optional<T> value = (reader.*read)(key);
    return reader.ok() ? value : std::nullopt;
}

} // namespace live_wire_detail

bool live_equality::same(const QString &a, const QString &b)
{
    // The plain comparison settles identical texts without normalizing. Otherwise both sides are
    // brought to NFC: U+00E9 and "e" followed by U+0301 differ at first, then both become U+00E9
    // and are equal.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString LiveSegment::boundedText(const QString &text)
{
    return graphemePrefix(text, kTextLimit, kTextByteLimit);
}

// The text is bounded while reading, so a record can differ from the JSON it came from, and
// writing it back gives the cut text. Too long a text is shortened, not treated as a failure.
std::optional<LiveSegment> LiveSegment::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveSegment segment;
    segment.id = read.text(u"id"_s);
    segment.seq = read.optionalInteger(u"seq"_s);
    segment.startMs = read.optionalNumber(u"start_ms"_s);
    segment.endMs = read.optionalNumber(u"end_ms"_s);
    segment.text = boundedText(read.text(u"text"_s));
    segment.translation = read.optionalText(u"translation"_s);
    // Guarded so that an absent translation stays absent and doesn't turn into an empty one.
    if (segment.translation)
        segment.translation = boundedText(*segment.translation);
    segment.speaker = read.optionalText(u"speaker"_s);
    segment.final = read.flag(u"final"_s);
    return live_wire_detail::checked(read, std::move(segment));
}

QJsonObject LiveSegment::toJson() const
{
    return live_wire_detail::Writer()
        .put(u"id"_s, id)
        .put(u"seq"_s, seq)
        .put(u"start_ms"_s, startMs)
        .put(u"end_ms"_s, endMs)
        .put(u"text"_s, text)
        .put(u"translation"_s, translation)
        .put(u"speaker"_s, speaker)
        .put(u"final"_s, final)
        .json();
}

std::optional<LiveNotesBody> LiveNotesBody::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveNotesBody body;
    body.format = read.text(u"format"_s);
    body.body = read.text(u"body"_s);
    return live_wire_detail::checked(read, std::move(body));
}

QJsonObject LiveNotesBody::toJson() const
{
    return live_wire_detail::Writer().put(u"format"_s, format).put(u"body"_s, body).json();
}

// The version is required but the notes are not, so a record can carry a version with no notes. A
// notes object that lacks its format or body still fails the record.
std::optional<LiveNotes> LiveNotes::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveNotes notes;
    notes.version = read.integer(u"version"_s);
    notes.notes = read.optionalRecord<LiveNotesBody>(u"notes"_s);
    notes.deviceName = read.optionalText(u"device_name"_s);
    notes.updatedAt = read.optionalText(u"updated_at"_s);
    return live_wire_detail::checked(read, std::move(notes));
}

QJsonObject LiveNotes::toJson() const
{
    return live_wire_detail::Writer()
        .put(u"version"_s, version)
        .put(u"notes"_s, notes)
        .put(u"device_name"_s, deviceName)
        .put(u"updated_at"_s, updatedAt)
        .json();
}

std::optional<LiveNotes> LiveNotes::decode(const QByteArray &reply)
{
    return live_wire_detail::decodeReply<LiveNotes>(reply);
}

std::optional<LiveSession::Control> LiveSession::Control::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    Control control;
    control.id = read.integer(u"id"_s);
    control.action = read.text(u"action"_s);
    control.deviceName = read.optionalText(u"device_name"_s);
    control.platform = read.optionalText(u"platform"_s);
    return live_wire_detail::checked(read, std::move(control));
}

QJsonObject LiveSession::Control::toJson() const
{
    return live_wire_detail::Writer()
        .put(u"id"_s, id)
        .put(u"action"_s, action)
        .put(u"device_name"_s, deviceName)
        .put(u"platform"_s, platform)
        .json();
}

// Requires id, device_id, device_name, platform and status; the rest may be absent. A new field
// has to be added here, in toJson() and in fields(), or it is lost on reading, on writing or in
// comparisons.
std::optional<LiveSession> LiveSession::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveSession session;
    session.id = read.text(u"id"_s);
    session.deviceID = read.text(u"device_id"_s);
    session.deviceName = read.text(u"device_name"_s);
    session.platform = read.text(u"platform"_s);
    session.thisDevice = read.optionalFlag(u"this_device"_s);
    session.recordingID = read.optionalText(u"recording_id"_s);
    session.title = read.optionalText(u"title"_s);
    session.sourceLanguage = read.optionalText(u"source_language"_s);
    session.targetLanguage = read.optionalText(u"target_language"_s);
    session.status = read.text(u"status"_s);
    session.endReason = read.optionalText(u"end_reason"_s);
    session.seq = read.optionalInteger(u"seq"_s);
    session.segmentCount = read.optionalInteger(u"segment_count"_s);
    session.notesVersion = read.optionalInteger(u"notes_version"_s);
    session.elapsedMs = read.optionalNumber(u"elapsed_ms"_s);
    session.serverTime = read.optionalText(u"server_time"_s);
    session.offsetMs = read.optionalNumber(u"offset_ms"_s);
    session.continuedFrom = read.optionalText(u"continued_from"_s);
    session.startedAt = read.optionalText(u"started_at"_s);
    session.away = read.optionalFlag(u"away"_s);
    session.resumableUntil = read.optionalText(u"resumable_until"_s);
    // A control that is present but malformed fails the whole session, and with it a reply that
    // holds the session.
    session.control = read.optionalRecord<Control>(u"control"_s);
    session.categoryID = read.optionalText(u"category_id"_s);
    return live_wire_detail::checked(read, std::move(session));
}

std::optional<LiveSession> LiveSession::decode(const QByteArray &reply)
{
    return live_wire_detail::decodeReply<LiveSession>(reply);
}

QJsonObject LiveSession::toJson() const
{
    return live_wire_detail::Writer()
        .put(u"id"_s, id)
        .put(u"device_id"_s, deviceID)
        .put(u"device_name"_s, deviceName)
        .put(u"platform"_s, platform)
        .put(u"this_device"_s, thisDevice)
        .put(u"recording_id"_s, recordingID)
        .put(u"title"_s, title)
        .put(u"source_language"_s, sourceLanguage)
        .put(u"target_language"_s, targetLanguage)
        .put(u"status"_s, status)
        .put(u"end_reason"_s, endReason)
        .put(u"seq"_s, seq)
        .put(u"segment_count"_s, segmentCount)
        .put(u"notes_version"_s, notesVersion)
        .put(u"elapsed_ms"_s, elapsedMs)
        .put(u"server_time"_s, serverTime)
        .put(u"offset_ms"_s, offsetMs)
        .put(u"continued_from"_s, continuedFrom)
        .put(u"started_at"_s, startedAt)
        .put(u"away"_s, away)
        .put(u"resumable_until"_s, resumableUntil)
        .put(u"control"_s, control)
        .put(u"category_id"_s, categoryID)
        .json();
}

std::optional<LiveEvents> LiveEvents::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveEvents events;
    // The default session is a mere placeholder that lets the remaining reads go on; when it is
    // used the Reader has already failed, so checked() below returns nothing.
    events.session = read.record<LiveSession>(u"session"_s).value_or(LiveSession());
    events.segments = read.list<LiveSegment>(u"segments"_s);
    events.next = read.integer(u"next"_s);
    events.more = read.optionalFlag(u"more"_s);
    events.notes = read.optionalRecord<LiveNotes>(u"notes"_s);
    return live_wire_detail::checked(read, std::move(events));
}

std::optional<LiveEvents> LiveEvents::decode(const QByteArray &reply)
{
    return live_wire_detail::decodeReply<LiveEvents>(reply);
}

// The absent and the false state of "more" stay distinct: the first writes no key, the second
// writes false.
QJsonObject LiveEvents::toJson() const
{
    return live_wire_detail::Writer()
        .put(u"session"_s, session)
        .putList(u"segments"_s, segments)
        .put(u"next"_s, next)
        .put(u"more"_s, more)
        .put(u"notes"_s, notes)
        .json();
}

std::optional<LiveActive> LiveActive::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    LiveActive active;
    // A null or missing session is a valid answer and leaves this empty, while the state beside it
    // is required in either case.
    active.session = read.optionalRecord<LiveSession>(u"session"_s);
    active.state = read.text(u"state"_s);
    return live_wire_detail::checked(read, std::move(active));
}

std::optional<LiveActive> LiveActive::decode(const QByteArray &reply)
{
    return live_wire_detail::decodeReply<LiveActive>(reply);
}

QJsonObject LiveActive::toJson() const
{
    return live_wire_detail::Writer().put(u"session"_s, session).put(u"state"_s, state).json();
}

std::optional<LivePresence::Editor> LivePresence::Editor::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    Editor editor;
    editor.deviceName = read.text(u"device_name"_s);
    editor.platform = read.text(u"platform"_s);
    editor.since = read.optionalText(u"since"_s);
    editor.thisDevice = read.optionalFlag(u"this_device"_s);
    return live_wire_detail::checked(read, std::move(editor));
}

QJsonObject LivePresence::Editor::toJson() const
{
    return live_wire_detail::Writer()
        .put(u"device_name"_s, deviceName)
        .put(u"platform"_s, platform)
        .put(u"since"_s, since)
        .put(u"this_device"_s, thisDevice)
        .json();
}

std::optional<LivePresence::Other> LivePresence::Other::fromJson(const QJsonObject &json)
{
    live_wire_detail::Reader read(json);
    Other other;
    other.deviceName = read.text(u"device_name"_s);
    other.platform = read.text(u"platform"_s);
    return live_wire_detail::checked(read, std::move(other));
}

QJsonObject LivePresence::Other::toJson() const
{
    return live_wire_detail::Writer().put(u"device_name"_s, deviceName).put(u"platform"_s, platform).json();
}

// Nothing is returned only when the reply isn't a JSON object. An empty object decodes to a record
// with no others and the optional fields absent.
std::optional<LivePresence> LivePresence::decode(const QByteArray &reply)
{
    const std::optional<QJsonObject> json = live_wire_detail::replyObject(reply);
    if (!json)
        return std::nullopt;
    using live_wire_detail::Reader;
    LivePresence presence;
    {
        // The list has its own Reader and block because list() returns a plain QList and doesn't
        // fit the signature that tolerant() takes. After a failure the member keeps its default
        // empty list.
        Reader read(*json);
        QList<Other> others = read.list<Other>(u"others"_s);
        if (read.ok())
            presence.others = std::move(others);
    }
    presence.ttl = live_wire_detail::tolerant<qint64>(*json, u"ttl"_s, &Reader::optionalInteger);
    // The editor is strict inside and tolerant outside: one without a platform fails its own
    // fromJson, and the result is a presence with no editor, its other fields untouched.
    presence.editor = live_wire_detail::tolerant<Editor>(*json, u"editor"_s, &Reader::optionalRecord<Editor>);
    presence.state = live_wire_detail::tolerant<QString>(*json, u"state"_s, &Reader::optionalText);
    return presence;
}

QJsonObject LivePresence::toJson() const
{
    return live_wire_detail::Writer()
        .putList(u"others"_s, others)
        .put(u"ttl"_s, ttl)
        .put(u"editor"_s, editor)
        .put(u"state"_s, state)
        .json();
}

std::optional<LiveError::ConflictNotes> LiveError::conflictNotes() const
{
    // The body is decoded for server refusals alone; the factories for the other kinds leave it
    // empty.
    if (kind != Kind::server)
        return std::nullopt;
    const std::optional<live_wire_detail::ConflictBody> decoded =
        live_wire_detail::decodeReply<live_wire_detail::ConflictBody>(body);
    if (!decoded)
        return std::nullopt;
    // The version decides which level is used, and all three values come from that level, never
    // mixed. With version 7 at the top and 9 inside the error, the result has 7, and stays without
    // notes if the top level has none, even when the error carries some.
    if (decoded->version)
        return ConflictNotes{*decoded->version, decoded->notes, decoded->deviceName};
    if (decoded->error && decoded->error->version)
        return ConflictNotes{*decoded->error->version, decoded->error->notes, decoded->error->deviceName};
    return std::nullopt;
}

std::optional<LiveSession> LiveError::session() const
{
    if (kind != Kind::server)
        return std::nullopt;
    const std::optional<live_wire_detail::SessionBody> decoded =
        live_wire_detail::decodeReply<live_wire_detail::SessionBody>(body);
    // A body that doesn't decode and one that names no session both end as nothing, so the caller
    // can't tell them apart.
    return decoded ? decoded->session : std::nullopt;
}

// The comparisons are case-sensitive: "ipad" gives the tablet symbol, but "iPad" matches none of
// the tests and falls through to the last return.
QString liveDeviceSymbol(const QString &platform)
{
    if (platform == u"ios"_s || platform == u"android"_s)
        return u"iphone"_s;
    if (platform == u"ipad"_s)
        return u"ipad"_s;
    if (platform == u"watch"_s)
        return u"applewatch"_s;
    if (platform == u"windows"_s)
        return u"pc"_s;
    // "mac", any other word and the empty one.
    return u"laptopcomputer"_s;
}

} // namespace pelko
