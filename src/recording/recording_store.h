#pragma once
// The raw material of every recording, kept in a folder of its own next to the stored project: the audio parts
// ("part-<n>.caf"), "session.json" with the parts and the state the recording was last seen in, and the line
// journals of transcript and translation lines. Nothing recorded is lost when the application quits or crashes:
// the recovery at launch rebuilds the project from this folder.
//
// Stateless file operations. None reports a failure: a reader gives an empty list or nothing, a writer leaves the
// previous file as it was, a repair gives false.
#include "core/date.h"
#include "core/stored_json.h"
#include "model/recording_part.h"
#include "model/transcript_segment.h"
#include "processing/transcribe_from_parts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

class RecordingStore
{
public:
    // The content of "session.json".
    struct Session {
        // The project's status text when written: "recording" or "paused" while recording, later its final one.
        QString status;
        // Every audio part so far, in recording order.
        QList<RecordingPart> parts;
        Date updatedAt;
        // "recording" or "translation": which text the summary is to be made from.
        std::optional<QString> summarySource;
        // Set once the user ended the recording, before the stop's work begins, so that an end cut off by a crash
        // is still carried out at the next launch.
        struct Ending {
            // The reason the summary is skipped; none when the recording goes on to its summary.
            std::optional<QString> skipReason;
            bool operator==(const Ending &) const = default;
        };
        std::optional<Ending> ending;

        bool operator==(const Session &) const = default;
        // Keys in the order "status", "parts", "updatedAt", "summarySource", "ending" (the last two left out when
        // absent).
        JsonObject toJson() const;
        // Unknown keys are ignored; nothing unless the three required keys read with their types.
        static std::optional<Session> fromJson(const QJsonValue &value);
    };

    // What of the recording's audio has no live lines because a crash cut them off ("untranscribed.json"): the
    // parts already looked at, and the ranges still to be transcribed. Kept apart from the project so that the
    // recovery at a later launch sees what is still owed.
    struct Untranscribed {
        QStringList checkedParts;
        QList<PartRange> ranges;
        bool operator==(const Untranscribed &) const = default;
    };

    RecordingStore() = delete;

    // The recording's folder ("Recordings/<ID>" under the support folder), made readable by the user only when
    // it does not exist yet. The path is given whether or not it could be made.
    static QString directory(const QUuid &id);
    // The file name of the next audio part: one past both the number of listed parts and the highest part
    // number in the folder or the list, skipping names taken on disk. A number is never used twice.
    static QString nextPartFileName(const QUuid &id, const QList<RecordingPart> &parts);
    // Replaces "session.json" atomically.
    static void writeSession(const QUuid &id, const Session &session);
    // Nothing when the file is missing or does not decode.
    static std::optional<Session> readSession(const QUuid &id);
    // Nothing checked and nothing owed when the file is missing or does not decode.
    static Untranscribed readUntranscribed(const QUuid &id);
    // Replaces "untranscribed.json" atomically.
    static void writeUntranscribed(const QUuid &id, const Untranscribed &untranscribed);
    // Whether anything exists at the folder's path; never makes the folder.
    static bool folderExists(const QUuid &id);
    // The newest modification time among the folder's items, in seconds since 1970.
    static std::optional<double> latestModificationTime(const QUuid &id);
    // The transcript journal with the last line of each id, sorted by id.
    static QList<TranscriptSegment> transcriptForRecovery(const QUuid &id);
    // Makes the length of a part file's audio data agree with the bytes present, so that a part cut off by a
    // crash opens again. True when the data chunk was found, whether or not it needed a change; a file that is not
    // a CAF file, has no data chunk, or whose chunks run past its end is left untouched.
    static bool repairCAFHeader(const QString &path);
    // Deletes the folder with everything in it.
    static void removeFolder(const QUuid &id);
    // The folder's path; never makes the folder (readers use it, so reading leaves no empty folders behind).
    static QString folderPath(const QUuid &id);
};

} // namespace pelko
