#pragma once
// Symbol names ("checkmark.circle.fill") mapped to pictures in our resources: the symbolic icons of the freedesktop
// names that fit (the copies we ship of the Adwaita theme's, whatever theme the desktop names), and a few drawings
// of our own where no standard one fits. Symbols are one-colour shapes that
// take the colour of the text beside them, so they are painted tinted.
#include <QIcon>
#include <QImage>

#include <optional>

class QColor;
class QPainter;
class QRectF;

namespace pelko {

// The icon for a symbol name, drawn in the application palette's text colour of the moment (its disabled text
// colour when disabled, the highlighted text colour on a selected row); a null icon for a name the table does not
// know or whose picture is missing.
QIcon symbolIcon(const QString &name);
// The freedesktop icon name (drawn from our copy of its symbolic icon) or resource path a symbol name maps to; empty
// when unknown.
QString symbolIconSource(const QString &name);
// Paints the symbol into `rect` (kept square and centred) in `color`.
void paintSymbol(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol as an icon at most `size` points square (0: any size) painted in `color`, in `active` (when valid)
// where it is drawn active or selected, as on a menu entry under the pointer, and in `disabled` (when valid; else
// `color` faded) where it is drawn disabled.
QIcon tintedSymbolIcon(const QString &name, int size, const QColor &color, const QColor &active = {},
                       const QColor &disabled = {});
// Keeps the tinted symbols drawn in a run in the file `path`, so that the next run draws them without reading their
// pictures (the file is read when a symbol is first needed, and written by saveKeptSymbolPixmaps() when the
// application quits). An empty path keeps none.
void keepSymbolPixmapsIn(const QString &path);
// Another picture the kit makes the same way on every start (a shadow's blur), kept in the same file under `key`
// ("pelko-<kind>:<name>:…"): the one the last run kept, or a null image.
QImage keptPicture(const QString &key);
// Keeps `image`, made in this run, under `key` for the next start.
void keepPicture(const QString &key, const QImage &image);
// Writes the file named to keepSymbolPixmapsIn() when this run drew symbols it did not have; whether it wrote.
bool saveKeptSymbolPixmaps();
// The symbol name of an icon made by symbolIcon() or tintedSymbolIcon(); nothing for any other icon.
std::optional<QString> symbolNameOf(const QIcon &icon);

namespace symbol_icon_detail {
// What a kept file must have been written with to be used in this run.
QString keptSymbolsStamp();
} // namespace symbol_icon_detail

} // namespace pelko
