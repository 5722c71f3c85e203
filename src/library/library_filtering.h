#pragma once
// The three filters of the library page (folder, day, search text) as plain functions over records. The grid and
// the toolbar's count call them in the same order, folder first, so the count always equals what the grid lists.
// They read records and never change them. Main thread (records belong to it).
#include "core/calendar.h"
#include "core/date.h"
#include "library/record_query.h"
#include "model/library_filter.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;

// A date text made of a date, a reference date and a calendar: dateTimeLine or dayLabel.
using SearchDateFormatter = QString (*)(Date date, Date reference, const Calendar &calendar);

// The store condition of every library query: the record is not in the bin.
RecordFilter activeProjectsPredicate();
// The records of the library's own queries: not in the bin, newest first.
RecordQuery activeProjectsQuery();
// The records not in the bin that have a summary or one of `ids`, in the order of activeProjectsQuery(): read by the
// index of the summarised ones and by id, without reading the others. Empty when the store cannot be read.
QList<MeetingProject *> activeSummarizedOr(LibraryStore &store, const QList<QUuid> &ids);

// `all` keeps everything; a folder filter keeps the records filed in that folder, never unfiled ones.
QList<MeetingProject *> projectsInFolder(const QList<MeetingProject *> &projects, const LibraryFilter &filter);

// The records made on the calendar day of `day` (when given) whose title, date line, day label or snippet contains
// the query, trimmed, with case and diacritics ignored, or whose stored search text (the summary with its key points
// and terms, the notes, the whole transcript) contains it with case ignored, found through the store's search index.
// A blank query keeps every record of the day. Input order.
QList<MeetingProject *> projectsMatching(const QList<MeetingProject *> &projects, const std::optional<Date> &day,
                                         const QString &query);

// What the library lists for its filters (before its own quick filter): projectsInFolder, then projectsMatching.
// The grid and the toolbar's count both call this, so they cannot disagree.
QList<MeetingProject *> libraryResults(const QList<MeetingProject *> &projects, const LibraryFilter &filter,
                                       const std::optional<Date> &day, const QString &query);

// The formatter's text of the record's creation date against now, in the current calendar.
QString searchDateText(const MeetingProject &project, SearchDateFormatter formatter);
// The card text, else the first transcript line, else empty.
QString searchSnippet(const MeetingProject &project);

// The text as the library search compares it: decomposed (NFD), combining marks removed, fully case-folded, with
// no locale. Chinese, Japanese and Korean text is left exactly as it is (a kana's voicing mark is no accent).
QString foldedForLibrarySearch(const QString &text);

} // namespace pelko
