#pragma once
// The small text rules that recognise one course under the many forms its title takes (code first or last, with
// or without a space or hyphen in the code, any letter case, a subtitle after a colon), and propose short folder
// names for the courses of a timetable. Patterns are ICU's, so \s and \d are the Unicode classes.
#include "timetable/timetable_course.h"

#include <QList>
#include <QString>
#include <optional>

namespace pelko {

// The first course code in the title as written: two to six Latin letters, at most one white space and one hyphen,
// three or four digits ("Intro to cs-101" gives "cs-101"); nothing without one.
std::optional<QString> courseCode(const QString &title);
// A course code anywhere in the title ("Intro to cs-101" gives "CS101"), else the title lower-cased and trimmed of
// spaces and tabs. Two titles name one course when their keys are equal.
QString courseMatchKey(const QString &title);
// "code:" and the code's alphanumeric key when a code opens the title ("CS - 101 Lecture" gives "code:cs101"),
// else the alphanumeric key of the whole title. The calendar export and the editor's duplicate check use it.
QString courseCodeKey(const QString &title);
// The letters of a course code that opens the text, upper-cased: "cs 101a Intro" gives "CS"; nothing without one.
std::optional<QString> coursePrefix(const QString &text);
// The title before its first subtitle separator, and at most three words (or 12 characters) when still long.
QString shortCourseTitle(const QString &title);

struct CourseFolderName {
    QString name;
    QString title;
    bool operator==(const CourseFolderName &) const = default;
};

// One folder name for each course of the timetable (by title and code), short where that stays unambiguous.
QList<CourseFolderName> courseFolderNames(const QList<TimetableCourse> &courses);

} // namespace pelko
