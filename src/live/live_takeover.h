#pragma once
// What another device's live session hands over when this device takes its recording: the session itself, its
// caption segments and its shared notes. The relay that fetches them fills these in; the recording controller
// seeds its lines from them.
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

struct LiveSegment {
    QString id;
    qint64 seq = 0;
    std::optional<double> startMs;
    std::optional<double> endMs;
    QString text;
    std::optional<QString> translation;
    std::optional<QString> speaker;
    bool final = true;
};

struct LiveNotesBody {
    QString format;
    QString body;
};

struct LiveNotes {
    qint64 version = 0;
    LiveNotesBody notes;
    QString deviceName;
    QString updatedAt;
};

struct LiveSession {
    QString status;
    QString platform;
    QString deviceName;
    std::optional<QString> title;
    std::optional<QString> sourceLanguage;
    std::optional<QString> targetLanguage;
    std::optional<QString> startedAt;
    std::optional<double> offsetMs;
};

struct LiveTakeoverPlan {
    LiveSession session;
    QUuid recordingID;
    QList<LiveSegment> segments;
    std::optional<LiveNotes> notes;
    bool complete = false;

    // The recording id as another device sent it: only a well-formed UUID is taken, so that text from elsewhere
    // never becomes part of a folder path.
    static std::optional<QUuid> parseRecordingID(const QString &text);
};

// The answer of a seed fetch: the session's segments from its beginning, its notes, and whether the list is the
// session's whole transcript.
struct TakeoverSeed {
    QList<LiveSegment> segments;
    std::optional<LiveNotes> notes;
    bool complete = false;
};

} // namespace pelko
