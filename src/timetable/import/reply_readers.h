#pragma once
// Readers of a language model's answer to an import, whether it came from the gateway as JSON or from the
// on-device model: classes with term dates, or dated exams. Objects that fail a test are dropped without a word;
// only a class answer without a single usable class fails. Also the fixed orders of classes and exams, and which
// files the import's picker offers and reads as calendar files. Pure functions; any thread.
#include "timetable/import/timetable_importer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <expected>
#include <optional>

namespace pelko::TimetableImporter {

// The class answer ("courses", "termStart", "termEnd") as courses in course order with term dates; `nothingFound`
// when no course survives.
std::expected<Result, ImportError> coursesFromReply(const QJsonObject &reply);
// "8:00", "9.40", "08：00", "08:00:00" as minutes after midnight; nothing for anything else.
std::optional<int> minutesFromTime(const std::optional<QString> &text);
// Without later repeats of a title (in any letter case) on the same weekday, start and end; in course order.
QList<TimetableCourse> uniqueSortedCourses(const QList<TimetableCourse> &courses);
// The exam answer ("exams") as exam items in exam order; an unusable answer gives none.
QList<ExamItem> examItems(const QJsonObject &reply);

// By weekday, then start; equal ones keep their order.
void sortCourses(QList<TimetableCourse> &courses);
// By day, then start (none counts as midnight); equal ones keep their order.
void sortExams(QList<ExamItem> &exams);

// One kind of file the import's file picker accepts: its media types and its file-name patterns.
struct ContentType {
    QStringList mimeTypes;
    QStringList patterns;

    // The patterns as one file-dialog filter: "*.pdf *.PDF".
    QString nameFilter() const;
    bool operator==(const ContentType &) const = default;
};

// Images, PDF documents, calendar events and the "*.ics" type, in that order (the last only where the system knows
// a type for the extension).
QList<ContentType> allowedContentTypes();
// "ics", "ical" and "ifb" in any case, else whatever the system's type for the extension says.
bool isCalendarFile(const QString &path);

} // namespace pelko::TimetableImporter
