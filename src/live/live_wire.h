#pragma once
// The records of the live-session API as the server sends them, and the failure of its requests. Decoding is
// strict: a required field that is missing, null or of another JSON type fails the record and the reply that
// holds it; an optional one that is null or missing is absent, and of another type fails as well. Integers must
// be whole numbers; millisecond fields are read as doubles; time stamps stay the text received.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

struct LiveSegment {
    QString id;
    std::optional<qint64> seq;
    std::optional<double> startMs;
    std::optional<double> endMs;
    QString text;
    std::optional<QString> translation;
    std::optional<QString> speaker;
    bool final = true;

    static std::optional<LiveSegment> fromJson(const QJsonObject &json);
    bool operator==(const LiveSegment &) const = default;
};

struct LiveNotesBody {
    QString format;
    QString body;

    static std::optional<LiveNotesBody> fromJson(const QJsonObject &json);
    bool operator==(const LiveNotesBody &) const = default;
};

struct LiveNotes {
    qint64 version = 0;
    std::optional<LiveNotesBody> notes;
    std::optional<QString> deviceName;
    std::optional<QString> updatedAt;

    static std::optional<LiveNotes> fromJson(const QJsonObject &json);
    // The reply of a notes request; nothing when it is not a notes record.
    static std::optional<LiveNotes> decode(const QByteArray &reply);
    bool operator==(const LiveNotes &) const = default;
};

// The fields of a live session that this program reads. Required on the wire besides these: "device_id".
struct LiveSession {
    QString id;
    QString status;
    QString platform;
    QString deviceName;
    std::optional<QString> title;
    std::optional<QString> sourceLanguage;
    std::optional<QString> targetLanguage;
    std::optional<QString> startedAt;
    std::optional<double> offsetMs;

    static std::optional<LiveSession> fromJson(const QJsonObject &json);
};

// One page of a session's history.
struct LiveEvents {
    LiveSession session;
    QList<LiveSegment> segments;
    qint64 next = 0;
    std::optional<bool> more;
    std::optional<LiveNotes> notes;

    static std::optional<LiveEvents> decode(const QByteArray &reply);
};

// Why a live request gave no reply body: the server refused it (`code` from the body's error, else "http_" and
// the status), no request could be sent (signed out, no usable address), or it failed on the way (also busy or
// failing servers, and replies that do not decode).
struct LiveError {
    enum class Kind { server, unavailable, offline };
    Kind kind = Kind::offline;
    QString code;
    int status = 0;
    QByteArray body;

    static LiveError offline() { return {Kind::offline, {}, 0, {}}; }
    static LiveError unavailable() { return {Kind::unavailable, {}, 0, {}}; }
};

} // namespace pelko
