#pragma once
// Symbol names ("checkmark.circle.fill") mapped to icons of the desktop's icon theme by their
// freedesktop names, with a few icons of our own where no standard one fits. Symbols are one-colour shapes that
// take the colour of the text beside them, so they are painted tinted.
#include <QIcon>

class QColor;
class QPainter;
class QRectF;

namespace pelko {

// The icon for a symbol name; a null icon for a name the table does not know.
QIcon symbolIcon(const QString &name);
// The freedesktop icon name or resource path a symbol name maps to; empty when unknown.
QString symbolIconSource(const QString &name);
// Paints the symbol into `rect` (kept square and centred) in `color`.
void paintSymbol(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol as an icon `size` points square painted in `color`, and in `active` (when valid) where it is drawn
// active, as on a menu entry under the pointer. The icon theme's own pictures keep one colour whatever the look.
QIcon tintedSymbolIcon(const QString &name, int size, const QColor &color, const QColor &active = {});

} // namespace pelko
