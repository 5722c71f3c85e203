#pragma once
// data.json of a library export: the whole library in one readable document. The nested records keep their own
// JSON forms; the export's encoder only changes how they look (pretty, keys sorted, plain "/", internet dates).
#include "core/date.h"
#include "core/stored_json.h"
#include "events/event_records.h"
#include "model/chat_conversation.h"
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "model/translation_segment.h"
#include "timetable/timetable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

class CourseCategory;
class MeetingProject;

struct ExportCategory {
    QUuid id;
    QString name;
    Date createdAt;
    qint64 sortIndex = 0;
    std::optional<qint64> colorIndex;

    static ExportCategory from(const CourseCategory &category);
    JsonObject toJson() const;
};

struct ExportAIEvent {
    QString task;
    std::optional<QString> dueDate;
    std::optional<QString> deadline;
    bool important = false;
    QUuid recordingID;
    QString recordingTitle;

    // Every action item of the project's summary, in stored order; none without a summary.
    static QList<ExportAIEvent> of(const MeetingProject &project);
    JsonObject toJson() const;
};

struct ExportEvents {
    QList<ManualEvent> manual;
    // Sorted when encoded, whatever their order here.
    QStringList done;
    QStringList hidden;
    QList<ExportAIEvent> fromRecordings;

    JsonObject toJson() const;
};

// The root object without its recordings, which the export job joins in last under "recordings".
struct ExportRoot {
    Date exportedAt;
    QString app;
    QList<ExportCategory> categories;
    ExportEvents events;
    std::optional<Timetable> timetable;

    // "<version> (<build>)" of this build.
    static QString appText();
    JsonObject toJson() const;
};

struct ExportRecording {
    QUuid id;
    QString title;
    QString folder;
    Date createdAt;
    Date updatedAt;
    std::optional<Date> deletedAt;
    QString kind;
    QString status;
    double durationSeconds = 0;
    std::optional<QUuid> categoryID;
    std::optional<QString> categoryName;
    QString summaryStyle;
    QString outputLanguage;
    QString speechLanguage;
    QString translationLanguage;
    std::optional<QString> sourceFileName;
    std::optional<QString> cardSummary;
    QStringList audioFiles;
    QList<TranscriptSegment> transcript;
    QList<TranslationSegment> translations;
    std::optional<MeetingSummary> summary;
    std::optional<SummaryDocument> editedSummary;
    std::optional<SummaryDocument> notes;
    QList<ChatConversation> chats;

    // Every field from the record except audioFiles, which the caller sets from the recording's snapshot.
    ExportRecording(const MeetingProject &project, const QString &folder, const std::optional<QString> &categoryName);
    JsonObject toJson() const;
};

// The one encoder of the export's JSON: two-space indentation, " : ", keys sorted, "/" left plain. Nothing when a
// value holds a number JSON cannot carry.
std::optional<QByteArray> exportEncoded(const JsonValue &value);

} // namespace pelko
