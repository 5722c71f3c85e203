#pragma once
// The saved timetable import job and its folder on disk. The job is one JSON object in "pending.json" of the folder
// "TimetableImport" in the application's data folder, shared by all accounts; the sources of a job that has not
// been read yet lie beside it as "source-0" ... "source-6". A job file that is missing, truncated or of the wrong
// shape means that there is no job.
#include "core/date.h"
#include "core/stored_json.h"
#include "timetable/import/timetable_importer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace pelko {

struct TimetableImportPending {
    // One source kept in the job folder until its text has been read.
    struct StoredFile {
        // "source-<position>" in the list the import was started with.
        QString stored;
        QString name;
        bool isICS = false;
        bool isPDF = false;

        bool operator==(const StoredFile &) const = default;
    };

    // A raw value of TimetableImporter::Kind; any other text runs as classes.
    QString kind;
    std::optional<QString> userID;
    Date termStart;
    Date termEnd;
    bool datesTouched = false;
    QString fileName;
    // The sources' text, once read; from the start for typed text.
    std::optional<QString> text;
    std::optional<QString> jobID;
    std::optional<bool> usedServerJob;
    QList<StoredFile> files;
    Date started;
    // What the user handed in ("photo", "photos", "pdf", "calendar", "files" or "text"), for the failure text;
    // none in a job saved before it was kept.
    std::optional<QString> source;

    bool operator==(const TimetableImportPending &) const = default;

    TimetableImporter::Kind importKind() const;

    JsonObject toJson() const;
    // Every required key with its type, else nothing.
    static std::optional<TimetableImportPending> fromJson(const QByteArray &data);
};

namespace TimetableImportFiles {

// At most this many sources of one import are stored.
inline constexpr int kMaxStoredSources = 7;

// The job folder, made with its parents when missing (failures ignored).
QString folder();
QString pendingPath();
// Writes the job atomically; errors are ignored.
void savePending(const TimetableImportPending &job);
std::optional<TimetableImportPending> loadPending();
void removePending();
// Deletes every file of the folder whose name begins with "source-".
void removeSourceFiles();
// Writes the source at `position` atomically as "source-<position>"; nothing when the write fails.
std::optional<TimetableImportPending::StoredFile> storeSource(int position, const TimetableImporter::Source &source);
// The stored file as a source. Only a name "source-0" ... "source-6" of a file inside the job folder is read: the
// names come from a file on disk, and any other path would have that file read and sent for recognition.
std::optional<TimetableImporter::Source> loadSource(const TimetableImportPending::StoredFile &file);

} // namespace TimetableImportFiles

namespace TimetableImportFailure {

// A failure that leaves the job in place for a later run: our own cancellation, or a connection that was cut,
// timed out or never came up.
bool isInterruption(const TimetableImporter::Failure &failure);
// What the user handed in, as TimetableImportPending::source names it.
QString sourceKind(const QList<TimetableImporter::Source> &sources);
// What the user is told: for a failure of the importer's own, a text that names what was handed in (`source`, as
// TimetableImportPending keeps it; none reads as a photo), else the failure's own description.
QString message(const TimetableImporter::Failure &failure, const std::optional<QString> &source);

} // namespace TimetableImportFailure

} // namespace pelko
