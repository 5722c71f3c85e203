/*
 * Reduces a stored index or a title key to a palette entry.
 */
#include "timetable/course_palette.h"

#include <QList>

namespace pelko {

CourseColor paletteColor(qint64 index)
{
    constexpr qint64 count = qint64(coursePalette.size());
    // The remainder keeps the index's sign: -1 % 8 is -1, and adding 8 gives 7.
    return coursePalette[std::size_t((index % count + count) % count)];
}

CourseColor colorForCourseKey(const QString &key)
{
    quint32 hash = 5381;
    for (const uint scalar : key.toLower().toUcs4())
        hash = hash * 33 + scalar;
    return coursePalette[hash % coursePalette.size()];
}

} // namespace pelko
