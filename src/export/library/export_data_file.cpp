/*
 * Turns library objects into plain value records, then those records into the JSON of an export.
 * Records are filled first, by ExportCategory::from, ExportAIEvent::of and the ExportRecording
 * constructor; their toJson methods then read the record's own fields and no longer need the
 * source object. exportEncoded is the last step and turns a finished JSON value into bytes. The
 * root object and the recordings are built separately, so neither toJson mentions the other.
 */
#include "export/library/export_data_file.h"

#include "core/build_version.h"
#include "model/course_category.h"
#include "model/json_lists.h"
#include "model/meeting_project.h"
#include "model/stored_object_reader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace export_data_file_detail {

// The list is taken by value, so sorting leaves the caller's order alone. QString's "<" compares
// character codes rather than using a locale: "B" comes before "a" whatever the language.
JsonValue sortedTexts(QStringList texts)
{
    std::sort(texts.begin(), texts.end());
    return jsonArray(texts);
}

} // namespace export_data_file_detail

ExportCategory ExportCategory::from(const CourseCategory &category)
{
    // The values fill the struct by position, so their order must follow the field order declared
    // in the header.
    return {category.id(), category.name(), category.createdAt(), category.sortIndex(), category.colorIndex()};
}

JsonObject ExportCategory::toJson() const
{
    JsonObject object{{u"id"_s, uuidText(id)},
                      {u"name"_s, name},
                      {u"createdAt"_s, internetDate(createdAt)},
                      {u"sortIndex"_s, sortIndex}};
    object.insertIf(u"colorIndex"_s, colorIndex);
    return object;
}

QList<ExportAIEvent> ExportAIEvent::of(const MeetingProject &project)
{
    QList<ExportAIEvent> events;
    const std::optional<MeetingSummary> summary = project.summary();
    if (!summary)
        return events;
    // Also filled by position: dueDate and deadline are both optional texts in ExportAIEvent, so
    // swapping them would still compile. The project's id and title are repeated in each event,
    // which can therefore be read without looking up its recording.
    for (const ActionItem &item : summary->actionItems)
        events.append({item.task, item.dueDate, item.deadline, item.important, project.id(), project.displayTitle()});
    return events;
}

JsonObject ExportAIEvent::toJson() const
{
    JsonObject object{{u"task"_s, task}};
    object.insertIf(u"dueDate"_s, dueDate);
    object.insertIf(u"deadline"_s, deadline);
    object.insert(u"important"_s, important);
    object.insert(u"recordingID"_s, uuidText(recordingID));
    object.insert(u"recordingTitle"_s, recordingTitle);
    return object;
}

JsonObject ExportEvents::toJson() const
{
    // Manual events are encoded with the internet date coding; the events from recordings hold
    // their dates as text already and need none.
    return JsonObject{{u"manual"_s, storedArray(manual, kInternetDateCoding)},
                      {u"done"_s, export_data_file_detail::sortedTexts(done)},
                      {u"hidden"_s, export_data_file_detail::sortedTexts(hidden)},
                      {u"fromRecordings"_s, storedArray(fromRecordings)}};
}

QString ExportRoot::appText()
{
    // `ok` turns false when the build text is not a whole number, and the build is then shown as
    // 0. Version "1.4" with build "27" gives "1.4 (27)"; an empty version with an unreadable build
    // gives "0 (0)".
    bool ok = false;
    const qint64 build = builtBuildNumberText().toLongLong(&ok);
    const QString version = builtVersionText();
    return (version.isEmpty() ? u"0"_s : version) + u" ("_s + QString::number(ok ? build : 0) + u')';
}

JsonObject ExportRoot::toJson() const
{
    // These seven keys are present in every export. LibraryExportPacking::dataJson relies on the
    // root not being empty, because it puts a comma after the last key before adding the
    // recordings.
    JsonObject object{{u"format"_s, u"pelko-export"_s},
                      {u"version"_s, 1},
                      {u"exportedAt"_s, internetDate(exportedAt)},
                      {u"app"_s, app},
                      {u"platform"_s, u"mac-web"_s},
                      {u"categories"_s, storedArray(categories)},
                      {u"events"_s, events.toJson()}};
    // Without a timetable the key is left out rather than written as null.
    if (timetable)
        object.insert(u"timetable"_s, timetable->toJson(kInternetDateCoding));
    return object;
}

// Inside the initialisers `folder` and `categoryName` mean the parameters, which hide the fields
// of the same name. The category name is taken only when the project has a category ID, so a name
// passed for a project without one is dropped. The title is title(), whereas ExportAIEvent and the
// folder name use displayTitle().
ExportRecording::ExportRecording(const MeetingProject &project, const QString &folder,
                                 const std::optional<QString> &categoryName)
    : id(project.id()), title(project.title()), folder(folder), createdAt(project.createdAt()),
      updatedAt(project.updatedAt()), deletedAt(project.deletedAt()), kind(project.sourceKindRaw()),
      status(project.statusRaw()), durationSeconds(project.durationSeconds()), categoryID(project.categoryID()),
      categoryName(project.categoryID() ? categoryName : std::nullopt), summaryStyle(project.summaryStyleRaw()),
      outputLanguage(project.outputLanguageRaw()), speechLanguage(project.speechLanguageRaw()),
      translationLanguage(project.translationLanguageRaw()), sourceFileName(project.sourceFileName()),
      cardSummary(project.cardSummary()), transcript(project.transcript()), translations(project.translations()),
      summary(project.summary()), editedSummary(project.summaryDocument()), notes(project.notesDocument()),
      chats(project.conversations())
{
}

JsonObject ExportRecording::toJson() const
{
    JsonObject object{{u"id"_s, uuidText(id)},
                      {u"title"_s, title},
                      {u"folder"_s, folder},
                      {u"createdAt"_s, internetDate(createdAt)},
                      {u"updatedAt"_s, internetDate(updatedAt)}};
    // Optional dates, IDs and documents are tested before they are converted, since dereferencing
    // an empty optional is undefined behaviour.
    if (deletedAt)
        object.insert(u"deletedAt"_s, internetDate(*deletedAt));
    object.insert(u"kind"_s, kind);
    object.insert(u"status"_s, status);
    object.insert(u"durationSeconds"_s, durationSeconds);
    if (categoryID)
        object.insert(u"categoryID"_s, uuidText(*categoryID));
    object.insertIf(u"categoryName"_s, categoryName);
    object.insert(u"summaryStyle"_s, summaryStyle);
    object.insert(u"outputLanguage"_s, outputLanguage);
    object.insert(u"speechLanguage"_s, speechLanguage);
    object.insert(u"translationLanguage"_s, translationLanguage);
    object.insertIf(u"sourceFileName"_s, sourceFileName);
    object.insertIf(u"cardSummary"_s, cardSummary);
    // Lists are written even when empty, so a reader finds these keys in every recording.
    object.insert(u"audioFiles"_s, jsonArray(audioFiles));
    object.insert(u"transcript"_s, storedArray(transcript));
    object.insert(u"translations"_s, storedArray(translations, kInternetDateCoding));
    // The summary and its edited document are separate keys; when both exist, both are exported
    // and neither replaces the other.
    if (summary)
        object.insert(u"summary"_s, summary->toJson());
    if (editedSummary)
        object.insert(u"editedSummary"_s, editedSummary->toJson(kInternetDateCoding));
    if (notes)
        object.insert(u"notes"_s, notes->toJson(kInternetDateCoding));
    object.insert(u"chats"_s, storedArray(chats, kInternetDateCoding));
    return object;
}

// Since keys are sorted here, the order in which the toJson methods insert them has no effect on
// the bytes. Callers have to test the result before using it.
std::optional<QByteArray> exportEncoded(const JsonValue &value)
{
    return writeJson(value, JsonWriteOptions{.sortedKeys = true, .escapeSlashes = false, .pretty = true});
}

} // namespace pelko
