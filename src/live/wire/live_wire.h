#pragma once
// The records of the live-session API as the server sends them, and the failure of its requests. Decoding is
// strict: a required field that is missing, null or of another JSON type fails the record and the reply that
// holds it; an optional one that is null or missing is absent, and of another type fails as well. Integers must
// be whole numbers; millisecond fields are read as doubles; time stamps stay the text received. Texts compare
// by canonical equivalence, so a precomposed and a decomposed accent are the same text.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <tuple>

namespace pelko {

// Field-by-field equality of the live records: texts by their NFC forms, optionals equal only when both are
// absent or both present and equal, lists element by element.
namespace live_equality {
bool same(const QString &a, const QString &b);
template<typename T>
bool same(const T &a, const T &b)
{
    return a == b;
}
template<typename T>
bool same(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!live_equality::same(a.at(i), b.at(i)))
            return false;
    }
    return true;
}
template<typename T>
bool same(const std::optional<T> &a, const std::optional<T> &b)
{
    return a.has_value() == b.has_value() && (!a || live_equality::same(*a, *b));
}
template<typename... T>
bool sameFields(const std::tuple<const T &...> &a, const std::tuple<const T &...> &b)
{
    return std::apply([&b](const auto &...left) {
        return std::apply([&](const auto &...right) { return (live_equality::same(left, right) && ...); }, b);
    }, a);
}
} // namespace live_equality

struct LiveSegment {
    // A caption's text and its translation are read up to this many characters (grapheme clusters) and this many
    // bytes of UTF-8: the recording device never sends more, and what lies past it is dropped where it is read, so a
    // reply cannot hand the viewer megabytes of one line to measure and draw.
    static constexpr qsizetype kTextLimit = 5000;
    static constexpr qsizetype kTextByteLimit = 40000;
    // `text` cut to the limits above, at a cluster boundary.
    static QString boundedText(const QString &text);

    QString id;
    std::optional<qint64> seq;
    std::optional<double> startMs;
    std::optional<double> endMs;
    QString text;
    std::optional<QString> translation;
    std::optional<QString> speaker;
    bool final = true;

    static std::optional<LiveSegment> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    auto fields() const { return std::tie(id, seq, startMs, endMs, text, translation, speaker, final); }
    bool operator==(const LiveSegment &other) const { return live_equality::sameFields(fields(), other.fields()); }
};

struct LiveNotesBody {
    QString format;
    QString body;

    static std::optional<LiveNotesBody> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    auto fields() const { return std::tie(format, body); }
    bool operator==(const LiveNotesBody &other) const { return live_equality::sameFields(fields(), other.fields()); }
};

struct LiveNotes {
    qint64 version = 0;
    std::optional<LiveNotesBody> notes;
    std::optional<QString> deviceName;
    std::optional<QString> updatedAt;

    static std::optional<LiveNotes> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The reply of a notes request; nothing when it is not a notes record.
    static std::optional<LiveNotes> decode(const QByteArray &reply);
    auto fields() const { return std::tie(version, notes, deviceName, updatedAt); }
    bool operator==(const LiveNotes &other) const { return live_equality::sameFields(fields(), other.fields()); }
};

// One live session as the server sees it.
struct LiveSession {
    // A command that another device leaves for the device that records ("pause", "resume").
    struct Control {
        qint64 id = 0;
        QString action;
        std::optional<QString> deviceName;
        std::optional<QString> platform;

        static std::optional<Control> fromJson(const QJsonObject &json);
        QJsonObject toJson() const;
        auto fields() const { return std::tie(id, action, deviceName, platform); }
        bool operator==(const Control &other) const { return live_equality::sameFields(fields(), other.fields()); }
    };

    QString id;
    QString deviceID;
    QString deviceName;
    QString platform;
    std::optional<bool> thisDevice;
    std::optional<QString> recordingID;
    std::optional<QString> title;
    std::optional<QString> sourceLanguage;
    std::optional<QString> targetLanguage;
    QString status;
    std::optional<QString> endReason;
    std::optional<qint64> seq;
    std::optional<qint64> segmentCount;
    std::optional<qint64> notesVersion;
    std::optional<double> elapsedMs;
    std::optional<QString> serverTime;
    std::optional<double> offsetMs;
    std::optional<QString> continuedFrom;
    std::optional<QString> startedAt;
    std::optional<bool> away;
    std::optional<QString> resumableUntil;
    std::optional<Control> control;
    std::optional<QString> categoryID;

    static std::optional<LiveSession> fromJson(const QJsonObject &json);
    static std::optional<LiveSession> decode(const QByteArray &reply);
    // Paused on a device that has gone away: nothing to follow or to ask about until it comes back.
    bool pausedAway() const { return status == QStringLiteral("paused") && away == true; }
    QJsonObject toJson() const;
    auto fields() const
    {
        return std::tie(id, deviceID, deviceName, platform, thisDevice, recordingID, title, sourceLanguage,
                        targetLanguage, status, endReason, seq, segmentCount, notesVersion, elapsedMs, serverTime,
                        offsetMs, continuedFrom, startedAt, away, resumableUntil, control, categoryID);
    }
    bool operator==(const LiveSession &other) const { return live_equality::sameFields(fields(), other.fields()); }
};

// One page of a session's history.
struct LiveEvents {
    LiveSession session;
    QList<LiveSegment> segments;
    qint64 next = 0;
    std::optional<bool> more;
    std::optional<LiveNotes> notes;

    static std::optional<LiveEvents> fromJson(const QJsonObject &json);
    static std::optional<LiveEvents> decode(const QByteArray &reply);
    QJsonObject toJson() const;
};

// The account's live session as the server offers it to the asking device, and the opaque state token that a
// polling caller sends back.
struct LiveActive {
    std::optional<LiveSession> session;
    QString state;

    static std::optional<LiveActive> fromJson(const QJsonObject &json);
    static std::optional<LiveActive> decode(const QByteArray &reply);
    QJsonObject toJson() const;
};

// Who has a session's notes open and who holds the editing lock. Read tolerantly: a field that is missing or
// unreadable takes its default, and only a reply that is not a JSON object fails.
struct LivePresence {
    struct Editor {
        QString deviceName;
        QString platform;
        std::optional<QString> since;
        std::optional<bool> thisDevice;

        static std::optional<Editor> fromJson(const QJsonObject &json);
        QJsonObject toJson() const;
        auto fields() const { return std::tie(deviceName, platform, since, thisDevice); }
        bool operator==(const Editor &other) const { return live_equality::sameFields(fields(), other.fields()); }
    };
    struct Other {
        QString deviceName;
        QString platform;

        static std::optional<Other> fromJson(const QJsonObject &json);
        QJsonObject toJson() const;
        auto fields() const { return std::tie(deviceName, platform); }
        bool operator==(const Other &other) const { return live_equality::sameFields(fields(), other.fields()); }
    };

    // One unreadable element empties the whole list.
    QList<Other> others;
    std::optional<qint64> ttl;
    std::optional<Editor> editor;
    std::optional<QString> state;

    static std::optional<LivePresence> decode(const QByteArray &reply);
    QJsonObject toJson() const;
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

    // The server's notes carried by a refused notes save.
    struct ConflictNotes {
        qint64 version = 0;
        std::optional<LiveNotesBody> notes;
        std::optional<QString> deviceName;
        bool operator==(const ConflictNotes &) const = default;
    };

    static LiveError offline() { return {Kind::offline, {}, 0, {}}; }
    static LiveError unavailable() { return {Kind::unavailable, {}, 0, {}}; }
    static LiveError server(QString code, int status, QByteArray body)
    {
        return {Kind::server, std::move(code), status, std::move(body)};
    }
    bool isServer(const QString &withCode) const { return kind == Kind::server && code == withCode; }

    // The top-level notes of a server refusal's body, else those inside its `error`; nothing for any other
    // failure or a body that does not read. The code is not looked at: callers check it first.
    std::optional<ConflictNotes> conflictNotes() const;
    // The other device's session carried by a server refusal's body.
    std::optional<LiveSession> session() const;
};

// The symbol drawn beside a device's name for its platform word; exact words only, anything else is a laptop.
QString liveDeviceSymbol(const QString &platform);

} // namespace pelko
