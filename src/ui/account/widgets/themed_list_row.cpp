/*
 * Gives a row a palette background under a non-default theme and switches its filling off under
 * the default one; the row's auto-fill flag is also the state that hasThemedRowBackground() reads
 * back.
 */
#include "ui/account/widgets/themed_list_row.h"

#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QPalette>
#include <QWidget>

namespace pelko {

namespace themed_list_row_detail {

void apply(QWidget *row)
{
    // Only the default theme keeps the rows as the form draws them.
    const bool themed = !ThemeStore::shared().current().isDefault();
    if (themed) {
        QPalette palette = row->palette();
        palette.setColor(QPalette::Window, themeControlBackground().color());
        row->setPalette(palette);
    }
    // After a return to the default theme the palette still holds the last theme's colour, but the
    // row no longer fills itself with it.
    row->setAutoFillBackground(themed);
    row->update();
}

} // namespace themed_list_row_detail

void themedListRowBackground(QWidget *row)
{
    if (!row)
        return;
    themed_list_row_detail::apply(row);
    // With the row as context object both connections end when it is destroyed, so the captured
    // pointer is not used afterwards.
    QObject::connect(&ThemeStore::shared(), &ThemeStore::currentChanged, row,
                     [row] { themed_list_row_detail::apply(row); });
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, row,
                     [row] { themed_list_row_detail::apply(row); });
}

bool hasThemedRowBackground(const QWidget *row)
{
    return row && row->autoFillBackground();
}

} // namespace pelko
