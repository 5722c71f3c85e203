#pragma once
// Floating controls over text views claim the plain arrow cursor. A text view sets its own cursor on every mouse
// move, so before it does it asks ArrowOverlayHostingView::hitsOverlay whether the pointer is over a floating piece;
// floating pieces say so either by living in an ArrowOverlayHostingView (active only inside its activeRect) or by
// placing an ArrowCursorZone under themselves. Both kinds are known from the moment they are made.
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class QMouseEvent;

namespace pelko {

class ArrowOverlayHostingView : public QWidget
{
    Q_OBJECT
public:
    // Hosts `content` (may be null), filling the view.
    explicit ArrowOverlayHostingView(QWidget *content = nullptr, QWidget *parent = nullptr);
    ~ArrowOverlayHostingView() override;

    // The part of the view that is live, in the view's own coordinates; none or an empty one makes the whole view
    // let clicks through.
    std::optional<QRectF> activeRect() const { return m_activeRect; }
    void setActiveRect(const std::optional<QRectF> &rect);
    // The live rectangle, or none while it is unset or not of positive size.
    std::optional<QRectF> effectiveActiveRect() const;

    // What a click at `point` (the parent's coordinates) lands on: null outside the live rectangle, so it goes to
    // whatever lies beneath.
    QWidget *hitTest(const QPointF &point) const;

    // True when the pointer of `event`, received by `receiver`, lies in an arrow-cursor zone or in the live
    // rectangle of a visible overlay of the receiver's window.
    static bool hitsOverlay(const QWidget *receiver, const QMouseEvent *event);
    static bool hitsOverlay(const QWidget *window, const QPointF &windowPosition);

protected:
    bool event(QEvent *event) override;

private:
    bool forwardBeneath(QMouseEvent *event);

    QWidget *m_content;
    std::optional<QRectF> m_activeRect;
    QPointer<QWidget> m_pressTarget;
};

// A zone without looks that marks its own rectangle as showing the arrow cursor. It never takes a click.
class ArrowCursorZone : public QWidget
{
    Q_OBJECT
public:
    explicit ArrowCursorZone(QWidget *parent = nullptr);
    ~ArrowCursorZone() override;
};

} // namespace pelko
