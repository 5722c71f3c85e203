/*
 * Keeps a dialog sized and placed over its program window through one QObject that is the dialog's
 * child and is found again by object name. The attach variants differ only in the sizing callback
 * they store; they all end in refit(), which renews the watched windows, hands the callback the
 * current room and then places the sheet. After that the event filter drives the same two steps: a
 * resize of a watched window refits, a move only places. Sizing has to come first, because place()
 * centres the frame the sheet has by then.
 */
#include "ui/kit/sheet_fit.h"

#include "ui/kit/window_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sheet_fit_detail {

// A dialog without a parent, or with another modality, does not count, so programWindow() stops
// climbing there.
bool isSheet(const QWidget *window)
{
    return window && qobject_cast<const QDialog *>(window) && window->windowModality() == Qt::WindowModal
           && window->parentWidget();
}

// The window `sheet` was opened over: its parent's window (another sheet, or the program's window).
QWidget *openedOver(const QWidget *sheet)
{
    return sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
}

// Where `window` shows its content, in the screen's coordinates: a main window's area below its menu bar.
QRect contentArea(const QWidget *window)
{
    const QRect area = window->geometry();
    const auto *main = qobject_cast<const QMainWindow *>(window);
    if (!main || !main->centralWidget())
        return area;
    // The central widget's geometry is relative to the main window, so it is shifted by the
    // window's screen position; the intersection drops whatever reaches past the window.
    return main->centralWidget()->geometry().translated(area.topLeft()).intersected(area);
}

} // namespace sheet_fit_detail

// Being the sheet's child, the object dies with it, so the plain m_sheet pointer stays valid. The
// object name is what of() searches for.
SheetFit::SheetFit(QDialog *sheet, Fit fit) : QObject(sheet), m_sheet(sheet), m_fit(std::move(fit))
{
    setObjectName(u"SheetFit"_s);
    sheet->installEventFilter(this);
    watchWindows();
}

SheetFit *SheetFit::attach(QDialog *sheet, Fit fit)
{
    // Attaching again replaces the callback on the existing object, so the last attach decides the
    // size and no second filter competes with it.
    SheetFit *kept = of(sheet);
    if (kept)
        kept->m_fit = std::move(fit);
    else
        kept = new SheetFit(sheet, std::move(fit));
    kept->refit();
    return kept;
}

SheetFit *SheetFit::attach(QDialog *sheet, QSize size)
{
    return attach(sheet, [sheet, size](QSize room) { sheet->setFixedSize(size.boundedTo(room)); });
}

SheetFit *SheetFit::attachPage(QDialog *sheet, QWidget *content, QSize size)
{
    // Read once, before the first fit: setFixedSize() below makes minimum and maximum equal, so a
    // later test could not tell a page of a set size apart.
    const bool setSize = content->minimumSize() == content->maximumSize();
    return attach(sheet, [sheet, content = QPointer<QWidget>(content), size, setSize](QSize room) {
        const QSize fitted = size.boundedTo(room);
        if (setSize && content)
            content->setFixedSize(fitted);
        sheet->setFixedSize(fitted);
    });
}

SheetFit *SheetFit::attachResizable(QDialog *sheet, QSize least)
{
    return attach(sheet, [sheet, least](QSize room) {
        // Both limits come from the same room, so the minimum cannot exceed the maximum: with
        // `least` 600 wide and a room of 500, both become 500.
        sheet->setMinimumSize(least.boundedTo(room));
        sheet->setMaximumSize(room);
    });
}

SheetFit *SheetFit::attachPlaced(QDialog *sheet)
{
    // With an empty callback refit() skips the sizing and goes straight to place().
    return attach(sheet, Fit());
}

SheetFit *SheetFit::of(const QDialog *sheet)
{
    // Direct children only, since a sheet opened over this one can be its descendant and carry a
    // SheetFit of its own.
    return sheet ? sheet->findChild<SheetFit *>(u"SheetFit"_s, Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *SheetFit::programWindow(const QWidget *sheet)
{
    QWidget *window = sheet_fit_detail::openedOver(sheet);
    while (sheet_fit_detail::isSheet(window) && sheet_fit_detail::openedOver(window))
        window = sheet_fit_detail::openedOver(window);
    return window;
}

QList<QDialog *> SheetFit::shownSheets(const QWidget *window)
{
    QList<QDialog *> sheets;
    if (!window)
        return sheets;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (dialog && dialog->isVisible() && sheet_fit_detail::isSheet(dialog) && programWindow(dialog) == window)
            sheets.append(dialog);
    }
    return sheets;
}

QSize SheetFit::room(const QWidget *sheet)
{
    const QWidget *window = programWindow(sheet);
    if (!window)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = windowFrameMargins(sheet);
    const QSize area = sheet_fit_detail::contentArea(window).size().shrunkBy(
        QMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin));
    // A content area 800 by 600 with a 28 high title bar and no other frame leaves 768 by 540. The
    // floor of 1 keeps a tiny window from giving a zero or negative size.
    return QSize(std::max(1, area.width() - frame.left() - frame.right()),
                 std::max(1, area.height() - frame.top() - frame.bottom()));
}

void SheetFit::watchWindows()
{
    // The windows above the sheet are known once it has its parent; a sheet keeps its parent for life.
    QWidget *window = programWindow(m_sheet);
    QWidget *over = sheet_fit_detail::openedOver(m_sheet);
    for (QWidget *watched : {window, over}) {
        if (watched && watched != m_window && watched != m_over)
            watched->installEventFilter(this);
    }
    m_window = window;
    m_over = over;
}

void SheetFit::refit()
{
    // The callback resizes the sheet, which sends a Resize back through eventFilter(); the flag
    // holds off placing until the final size is known.
    if (m_fitting)
        return;
    m_fitting = true;
    watchWindows();
    if (m_fit)
        m_fit(room(m_sheet));
    m_fitting = false;
    place();
}

void SheetFit::place()
{
    if (!m_sheet->isVisible() || !m_window)
        return;
    // Over the middle of what it was opened from, then moved in as far as the program's window and its margins
    // need; a sheet that cannot keep the margins on one axis keeps to the window's edges there.
    const QRect over = (m_over ? m_over : m_window)->geometry();
    const QRect window = sheet_fit_detail::contentArea(m_window);
    const QRect inner = window.marginsRemoved(QMargins(kWindowMargin, kWindowMargin, kWindowMargin, kWindowMargin));
    const QSize outer = m_sheet->frameGeometry().size();
    // Each axis is decided by itself: in a window 500 wide the inner width is 468, so a sheet 480
    // wide may use all 500 while its height still keeps the margins.
    const QRect area(outer.width() <= inner.width() ? inner.left() : window.left(),
                     outer.height() <= inner.height() ? inner.top() : window.top(),
                     outer.width() <= inner.width() ? inner.width() : window.width(),
                     outer.height() <= inner.height() ? inner.height() : window.height());
    int x = over.left() + (over.width() - outer.width()) / 2;
    int y = over.top() + (over.height() - outer.height()) / 2;
    // QRect::right() is left + width - 1, hence the + 1. Taking the maximum last pins a sheet
    // larger than the area to its left and top edges.
    x = std::max(area.left(), std::min(x, area.right() + 1 - outer.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != m_sheet->frameGeometry().topLeft())
        m_sheet->move(x, y);
}

bool SheetFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet) {
        // Shown, the sheet has its window frame, and Qt has put it where it puts any dialog.
        if (event->type() == QEvent::Show)
            refit();
        else if (event->type() == QEvent::Resize && !m_fitting)
            place();
    } else if (watched == m_window || watched == m_over) {
        // A hidden sheet needs nothing here, because its Show event refits it.
        if (event->type() == QEvent::Resize && m_sheet->isVisible())
            refit();
        else if (event->type() == QEvent::Move && m_sheet->isVisible())
            place();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pelko
