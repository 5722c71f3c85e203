/*
 * Keeps a record of the text widgets paint, with the room each run had and the size it needed, so
 * it can be read back per widget. Drawing code notes a run while its painter is on the widget; the
 * run goes into one shared store keyed by that widget. The store also filters the widget's events,
 * so a repaint clears stale runs before new ones arrive. Recording is off until switched on, and
 * text painted before that is absent until it is painted again.
 */
#include "ui/kit/painted_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QObject>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>
#include <QWidget>
#include <atomic>

namespace pelko {
namespace painted_text_detail {

std::atomic_bool &keeping()
{
    static std::atomic_bool kept{false};
    return kept;
}

// The runs of every widget that noted one. A paint of a widget drops the runs in the region it paints again, before
// the widget notes what it draws there now; a widget that goes takes its runs with it.
class Store final : public QObject
{
public:
    static Store &shared()
    {
        // Never deleted, so it is still there for widgets destroyed late in shutdown.
        static Store *store = new Store;
        return *store;
    }

    void add(QWidget *widget, const PaintedTextRun &run)
    {
        // The entry stays even when its list becomes empty, so the filter and the destroyed
        // connection are set up once per widget.
        auto found = m_runs.find(widget);
        if (found == m_runs.end()) {
            found = m_runs.insert(widget, {});
            widget->installEventFilter(this);
            // The pointer serves only as a key here; by this time the widget is partly destroyed
            // and must not be used.
            connect(widget, &QObject::destroyed, this, [this, widget] { m_runs.remove(widget); });
        }
        // The same place painted again outside a paint event (a picture of the widget) replaces what was there.
        found->removeIf([&run](const PaintedTextRun &each) { return each.room == run.room; });
        found->append(run);
    }

    QList<PaintedTextRun> of(const QWidget *widget) const { return m_runs.value(const_cast<QWidget *>(widget)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto found = m_runs.find(static_cast<QWidget *>(watched));
            if (found != m_runs.end()) {
                const QRegion region = static_cast<QPaintEvent *>(event)->region();
                found->removeIf([&region](const PaintedTextRun &run) {
                    // A run is dropped whole even if only part of it is repainted. The room is
                    // rounded outwards and grown by a pixel: x from 10.4 to 30.4 becomes 10 to 31,
                    // then 9 to 32.
                    return region.intersects(run.room.toAlignedRect().adjusted(-1, -1, 1, 1));
                });
            }
        }
        // The event must go on to the widget, or it would not paint.
        return false;
    }

private:
    QHash<QWidget *, QList<PaintedTextRun>> m_runs;
};

QWidget *paintedWidget(QPainter &painter)
{
    QPaintDevice *device = painter.device();
    // Painters on images, pixmaps or printers have no widget to file a run under, so their text is
    // not noted.
    if (!device || device->devType() != QInternal::Widget)
        return nullptr;
    return static_cast<QWidget *>(device);
}

} // namespace painted_text_detail

void PaintedText::setKept(bool kept)
{
    painted_text_detail::keeping() = kept;
}

bool PaintedText::kept()
{
    return painted_text_detail::keeping();
}

void PaintedText::noteLine(QPainter &painter, const QRectF &room, const QFont &font, const QString &full,
                           const QString &shown)
{
    if (!kept())
        return;
    QWidget *widget = painted_text_detail::paintedWidget(painter);
    if (!widget)
        return;
    // Measured on the full text, not the shown one, so the needed width can exceed the room when
    // the line was cut.
    const QFontMetricsF metrics(font);
    const QRectF placed = painter.transform().mapRect(room);
    painted_text_detail::Store::shared().add(
        widget, {placed, QSizeF(metrics.horizontalAdvance(full), metrics.height()), full, shown, font});
}

void PaintedText::noteWrapped(QPainter &painter, const QRectF &room, const QFont &font, const QString &full,
                              const QString &shown, qreal needed)
{
    if (!kept())
        return;
    QWidget *widget = painted_text_detail::paintedWidget(painter);
    if (!widget)
        return;
    const QRectF placed = painter.transform().mapRect(room);
    // Wrapped text takes the room's own width, so only the needed height, given by the caller, can
    // exceed the room.
    painted_text_detail::Store::shared().add(widget, {placed, QSizeF(placed.width(), needed), full, shown, font, true});
}

void PaintedText::drawLine(QPainter &painter, const QRectF &room, int flags, const QString &text, Qt::TextElideMode mode)
{
    // The painter's current font both measures and draws, so the caller sets it before this call.
    const QFont font = painter.font();
    const QString shown = QFontMetricsF(font).elidedText(text, mode, room.width());
    painter.drawText(room, flags, shown);
    noteLine(painter, room, font, text, shown);
}

QList<PaintedTextRun> PaintedText::of(const QWidget *widget)
{
    // Switching recording off hides the stored runs without discarding them; those not repainted
    // meanwhile show again once it is back on.
    if (!kept())
        return {};
    return painted_text_detail::Store::shared().of(widget);
}

} // namespace pelko
