#pragma once
// The seven colours a course folder can carry. A folder stores only an index into this palette (its colorIndex);
// no index, or one outside the palette, means the folder has no colour of its own and each place that draws it
// picks its own fallback. Separate from the eight course colours of the timetable.
#include "ui/kit/adaptive_color.h"

#include <QList>
#include <QString>
#include <optional>

namespace pelko {

struct FolderPaletteEntry {
    // In the interface language in force when the palette was built.
    QString name;
    ColorValue light = 0;
    ColorValue dark = 0;
    // A deeper light value for places that put the colour on a pale ground of its own.
    ColorValue deepLight = 0;
    bool operator==(const FolderPaletteEntry &) const = default;
};

inline constexpr qsizetype kFolderPaletteSize = 7;

// The palette, built on first use (main thread) and kept for the life of the process: names keep the language
// they were built in.
const QList<FolderPaletteEntry> &folderPalette();
// A palette with its names in the language in force now; folderPalette() is the first of these.
QList<FolderPaletteEntry> buildFolderPalette();

// The entry's colour, light and dark; nothing for no index or one outside 0...6.
std::optional<AdaptiveColor> folderColor(std::optional<qint64> index);
// The deep light value with the ordinary dark one; nothing under the same conditions.
std::optional<AdaptiveColor> folderDeepColor(std::optional<qint64> index);

} // namespace pelko
