#pragma once
// A sheet stays on the window it belongs to. It opens over the middle of the window (or of the sheet) it was opened
// from, never larger than the program's window leaves it, and keeps to that window when the window is resized or
// moved: on a small screen or in the smallest window a sheet of its full size would hang past the window's edge with
// its buttons out of reach. The sheet's own size is its business: it hands in how it sizes itself for the room
// (its designed size bounded by the room, with what then does not fit scrolling), and the fit asks for it whenever
// the room changes. A sheet over a sheet keeps to the program's window too, not to the sheet under it.
// Like the window's dialog cards, a sheet keeps a margin from the edges of the window's content (below its menu
// bar), so its own edges, the top and bottom ones too, show against the page behind it; only a sheet that cannot be
// smaller than the room comes closer.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class QDialog;
class QWidget;

namespace pelko {

class SheetFit : public QObject
{
    Q_OBJECT
public:
    // Sizes the sheet for `room`: the most it may be, its window frame left out.
    using Fit = std::function<void(QSize room)>;

    // The distance a sheet keeps from each edge of its program window's content.
    static constexpr int kWindowMargin = 16;

    // Keeps `sheet` (a window-modal dialog with a parent) on its window from now on; `fit` sizes it for the room, at
    // once and whenever the room changes.
    static SheetFit *attach(QDialog *sheet, Fit fit);
    // For a sheet of one designed size: that size, bounded by the room.
    static SheetFit *attach(QDialog *sheet, QSize size);
    // For a sheet showing one page `content` of `size`: that size, bounded by the room, for the sheet, and for the
    // page too when the page's own size is set (its scroll area then takes what is missing).
    static SheetFit *attachPage(QDialog *sheet, QWidget *content, QSize size);
    // For a sheet the user may resize: never smaller than `least` nor larger than the room, `least` giving way to
    // the room.
    static SheetFit *attachResizable(QDialog *sheet, QSize least);
    // For a sheet whose layout sets its size: only placed, on its window.
    static SheetFit *attachPlaced(QDialog *sheet);
    // The fit that keeps `sheet`, or none.
    static SheetFit *of(const QDialog *sheet);

    // The most `sheet` may be now: its program window's content less the margins and the sheet's own window frame.
    static QSize room(const QWidget *sheet);
    // The window a sheet keeps to: the first window above it that is not itself a sheet.
    static QWidget *programWindow(const QWidget *sheet);
    // The sheets on screen that keep to `window`, over it or over one another.
    static QList<QDialog *> shownSheets(const QWidget *window);

    // Sizes and places the sheet again, for a sheet whose size of its own changed.
    void refit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SheetFit(QDialog *sheet, Fit fit);
    void watchWindows();
    void place();

    QDialog *m_sheet;
    Fit m_fit;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_over;
    bool m_fitting = false;
};

} // namespace pelko
