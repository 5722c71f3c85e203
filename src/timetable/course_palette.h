#pragma once
// The eight colours of timetable classes, as sRGB fractions, and the two ways a class picks one: by the index it
// stores, or by the key of its course title, so that one course keeps its colour however its title is written.
// Not the seven colours of course folders.
#include <QString>
#include <array>

namespace pelko {

struct CourseColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const CourseColor &) const = default;
};

inline constexpr std::array<CourseColor, 8> coursePalette{{
    {0.20, 0.48, 0.96},
    {0.96, 0.55, 0.20},
    {0.30, 0.72, 0.45},
    {0.62, 0.40, 0.90},
    {0.92, 0.35, 0.45},
    {0.15, 0.68, 0.75},
    {0.85, 0.65, 0.15},
    {0.45, 0.52, 0.68},
}};

// Any index maps into the palette, negative ones counting from its end: 8 is entry 0, -1 entry 7.
CourseColor paletteColor(qint64 index);
// The djb2 hash of the lower-cased key over its Unicode scalar values, modulo 8: "abc" is entry 3.
CourseColor colorForCourseKey(const QString &key);

} // namespace pelko
