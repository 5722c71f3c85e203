/*
 * Looks for a letters-and-digits code in course titles and derives comparison keys and short names
 * from it, falling back on the title's own text. The patterns differ in where the code may stand
 * and how many digits it needs, so keys from different functions are not interchangeable. Folder
 * names are built in passes: repeated courses are dropped, short names are counted, and those that
 * clash are lengthened.
 */
#include "timetable/course_keys.h"

#include "core/grapheme_text.h"
#include "core/space_trim.h"
#include "model/alphanumeric_text.h"
#include "model/icu_regex.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

namespace course_keys_detail {

constexpr qsizetype kLongTitle = 24;
constexpr qsizetype kSingleWordPrefix = 12;
constexpr qsizetype kFolderNameLength = 40;

QString shortName(const TimetableCourse &course)
{
    const QString code = course.code.trimmed();
    // A code that does not fit the prefix pattern is used whole: "CS 101" gives "CS", "Seminar"
    // stays.
    if (!code.isEmpty())
        return coursePrefix(code).value_or(code);
    return coursePrefix(course.title).value_or(shortCourseTitle(course.title));
}

} // namespace course_keys_detail

std::optional<QString> courseCode(const QString &title)
{
    // Between letters and digits at most one whitespace character, then at most one hyphen.
    static const IcuRegex code(u"[A-Za-z]{2,6}\\s?-?\\d{3,4}");
    return code.firstMatch(title);
}

QString courseMatchKey(const QString &title)
{
    if (const std::optional<QString> match = courseCode(title))
        return alphanumericsOnly(match->toUpper());
    return trimmedOfSpaces(title.toLower());
}

QString courseCodeKey(const QString &title)
{
    static const IcuRegex openingCode(u"^\\s*[A-Za-z]{2,6}[\\s\\-]*\\d{3,4}");
    if (const std::optional<QString> match = openingCode.firstMatch(title))
        return u"code:"_s + alphanumericKey(*match);
    return alphanumericKey(title);
}

std::optional<QString> coursePrefix(const QString &text)
{
    static const IcuRegex openingCode(u"^\\s*([A-Za-z]{2,6})[\\s\\-]*\\d{2,4}[A-Za-z]?\\b");
    const std::optional<QString> match = openingCode.firstMatch(text);
    if (!match)
        return std::nullopt;
    // The match is the whole opening, digits included, so the letters are counted off again: "cs
    // 101a" leaves "cs " before trimming.
    qsizetype length = 0;
    while (length < match->size() && (match->at(length).isLetter() || match->at(length) == u' '))
        ++length;
    return trimmedOfSpaces(match->first(length)).toUpper();
}

QString shortCourseTitle(const QString &title)
{
    QString shortened = title.trimmed();
    // Each separator cuts what the earlier ones left: "Physics (Lab): Waves" becomes "Physics
    // (Lab)", then "Physics".
    for (const QString &separator : {u":"_s, u"："_s, u" - "_s, u" – "_s, u" — "_s, u"("_s, u"（"_s, u"|"_s}) {
        // A separator at the very start cuts nothing.
        const qsizetype at = shortened.indexOf(separator);
        if (at > 0)
            shortened = trimmedOfSpaces(shortened.first(at));
    }
    if (graphemeCount(shortened) > course_keys_detail::kLongTitle) {
        const QStringList words = shortened.split(u' ', Qt::SkipEmptyParts);
        shortened = words.size() < 2 ? graphemePrefix(shortened, course_keys_detail::kSingleWordPrefix)
                                     : words.first(std::min<qsizetype>(words.size(), 3)).join(u' ');
    }
    return shortened;
}

QList<CourseFolderName> courseFolderNames(const QList<TimetableCourse> &courses)
{
    namespace detail = course_keys_detail;
    QList<TimetableCourse> unique;
    QSet<QString> identities;
    for (const TimetableCourse &course : courses) {
        const QString title = trimmedOfSpaces(course.title);
        if (title.isEmpty())
            continue;
        // A course listed several times must count once, or its short name would clash with itself
        // below.
        const QString identity = title.toLower() + u'|' + course.code.toLower();
        if (!identities.contains(identity)) {
            identities.insert(identity);
            unique.append(course);
        }
    }
    QList<QString> shortNames;
    QHash<QString, int> uses;
    for (const TimetableCourse &course : unique) {
        shortNames.append(detail::shortName(course));
        ++uses[shortNames.last().toLower()];
    }
    QList<CourseFolderName> names;
    QSet<QString> given;
    for (qsizetype i = 0; i < unique.size(); ++i) {
        const TimetableCourse &course = unique.at(i);
        QString name = shortNames.at(i);
        // Every course sharing a short name gives it up: codes "CS 101" and "CS 202" both shorten
        // to "CS", so each gets its full code.
        if (uses.value(name.toLower()) >= 2) {
            const QString code = course.code.trimmed();
            name = code.isEmpty() ? shortCourseTitle(course.title) : code;
        }
        // Cut before the duplicate test, so names that agree in their first 40 characters count as
        // one.
        name = graphemePrefix(name.replace(u'\n', u' ').trimmed(), detail::kFolderNameLength);
        // If the longer names still clash, the first course in timetable order keeps the name and
        // later ones get no entry.
        if (name.isEmpty() || given.contains(name.toLower()))
            continue;
        given.insert(name.toLower());
        names.append({name, course.title.trimmed()});
    }
    return names;
}

} // namespace pelko
