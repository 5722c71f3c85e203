/*
 * Turns a folder's stored colour index into an adaptive colour. folderColor() and
 * folderDeepColor() both look the index up through entry(), which does the range check for them,
 * and differ only in the light value they take.
 */
#include "ui/kit/folder_palette.h"

#include "core/bilingual_text.h"
#include "ui/kit/dynamic_color.h"

using namespace Qt::StringLiterals;

namespace pelko {
namespace folder_palette_detail {

const FolderPaletteEntry *entry(std::optional<qint64> index)
{
    // The bound is the constant, not the list's length, so the table must hold exactly that many
    // entries. Index 6 gives the last one, 7 gives null. The pointer stays good because the
    // palette is never changed or freed while the program runs.
    if (!index || *index < 0 || *index >= kFolderPaletteSize)
        return nullptr;
    return &folderPalette().at(qsizetype(*index));
}

} // namespace folder_palette_detail

QList<FolderPaletteEntry> buildFolderPalette()
{
    // The order is the meaning of the stored indexes: moving a row would recolour existing
    // folders. The values in a row are light, dark and deep light.
    return {
        {bilingualText(u"蓝"_s, u"Blue"_s), 0x2F86F6, 0x5C9CEC, 0x2872D1},
        {bilingualText(u"青"_s, u"Teal"_s), 0x1FA7C9, 0x45BFDA, 0x187F99},
        {bilingualText(u"绿"_s, u"Green"_s), 0x34A877, 0x55C796, 0x29835D},
        {bilingualText(u"黄"_s, u"Amber"_s), 0xDDA021, 0xEDBB4A, 0x9B7017},
        {bilingualText(u"橙"_s, u"Coral"_s), 0xE77455, 0xF39478, 0xB45A42},
        {bilingualText(u"粉"_s, u"Rose"_s), 0xD65C8E, 0xEC82AC, 0xB64E79},
        {bilingualText(u"紫"_s, u"Violet"_s), 0x8063DD, 0x9D86EE, 0x785DD0},
    };
}

const QList<FolderPaletteEntry> &folderPalette()
{
    static const QList<FolderPaletteEntry> palette = buildFolderPalette();
    return palette;
}

std::optional<AdaptiveColor> folderColor(std::optional<qint64> index)
{
    const FolderPaletteEntry *entry = folder_palette_detail::entry(index);
    if (!entry)
        return std::nullopt;
    return dynamicColor(entry->light, entry->dark);
}

std::optional<AdaptiveColor> folderDeepColor(std::optional<qint64> index)
{
    const FolderPaletteEntry *entry = folder_palette_detail::entry(index);
    if (!entry)
        return std::nullopt;
    return dynamicColor(entry->deepLight, entry->dark);
}

} // namespace pelko
