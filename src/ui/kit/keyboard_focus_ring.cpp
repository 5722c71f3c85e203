#include "ui/kit/keyboard_focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QList>
#include <QLineEdit>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <algorithm>

namespace pelko {

// The ring itself: a see-through layer on top of the control's window that the pointer passes through.
class KeyboardFocusRingView : public QWidget
{
public:
    explicit KeyboardFocusRingView(QWidget *window) : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // The control's rectangle and the part of the window it can be seen in, both in this view's coordinates.
    void setShape(const QRect &control, const QRect &visible, const QColor &color)
    {
        m_control = control;
        m_visible = visible;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(m_visible);
        const qreal inset = KeyboardFocusRing::kWidth / 2.0;
        const QRectF ring = QRectF(m_control).adjusted(-KeyboardFocusRing::kGap - inset, -KeyboardFocusRing::kGap - inset,
                                                       KeyboardFocusRing::kGap + inset, KeyboardFocusRing::kGap + inset);
        const qreal radius = std::min<qreal>(8, std::min(ring.width(), ring.height()) / 2);
        painter.setPen(QPen(m_color, KeyboardFocusRing::kWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, radius, radius);
    }

private:
    QRect m_control;
    QRect m_visible;
    QColor m_color;
};

namespace keyboard_focus_ring_detail {

bool showsItsOwnFocus(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace keyboard_focus_ring_detail

KeyboardFocusRing *KeyboardFocusRing::instance()
{
    static KeyboardFocusRing *ring = nullptr;
    if (!ring && qApp) {
        ring = new KeyboardFocusRing;
        ring->setParent(qApp);
        qApp->installEventFilter(ring);
    }
    return ring;
}

void KeyboardFocusRing::install()
{
    instance();
}

QWidget *KeyboardFocusRing::ringedWidget()
{
    KeyboardFocusRing *ring = instance();
    return ring && ring->m_view && ring->m_view->isVisible() ? ring->m_widget.data() : nullptr;
}

bool KeyboardFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            break;
        // A focused control that hides or turns disabled hands the focus on with the reason Tab gives, also when
        // a click made it go: only the keyboard's moves are ringed.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byKeyboard = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !m_pointerLast;
        if (byKeyboard)
            bringIntoSight(widget);
        if (byKeyboard && !keyboard_focus_ring_detail::showsItsOwnFocus(widget))
            follow(widget);
        else
            drop();
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_widget && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
            && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
            drop();
        break;
    case QEvent::KeyPress:
        m_pointerLast = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The user took the pointer: where it is says where they are.
        m_pointerLast = true;
        drop();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::ParentChange:
        // The control, or anything it sits in, moved, changed size or came and went.
        if (m_widget && watched->isWidgetType()
            && (watched == m_widget || static_cast<QWidget *>(watched)->isAncestorOf(m_widget)))
            place();
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocusRing::bringIntoSight(QWidget *widget)
{
    // A control the keyboard went to is brought into sight in every scrolled page it sits in, innermost first; Qt
    // does so only for a Tab pressed on a control already inside the same page.
    for (QWidget *above = widget->parentWidget(); above && !above->isWindow(); above = above->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(above); scroll && scroll->widget()
            && scroll->widget()->isAncestorOf(widget))
            scroll->ensureWidgetVisible(widget, 0, 12);
    }
}

void KeyboardFocusRing::follow(QWidget *widget)
{
    m_widget = widget;
    place();
}

void KeyboardFocusRing::drop()
{
    m_widget = nullptr;
    if (m_view)
        m_view->hide();
}

void KeyboardFocusRing::place()
{
    QWidget *widget = m_widget;
    if (!widget || !widget->isVisible() || !widget->isEnabled() || !widget->hasFocus()) {
        if (m_view)
            m_view->hide();
        return;
    }
    QWidget *window = widget->window();
    if (!m_view || m_view->parentWidget() != window) {
        delete m_view;
        m_view = new KeyboardFocusRingView(window);
    }
    const int margin = kGap + kWidth;
    const QRect control(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // The ring shows where the control can be seen: what a scrolled page or a folded panel hides of it stays
    // hidden, though the ring itself lies just outside the control.
    QRect visible = control.adjusted(-margin, -margin, margin, margin);
    for (QWidget *above = widget->parentWidget(); above && above != window; above = above->parentWidget())
        visible &= QRect(above->mapTo(window, QPoint(0, 0)), above->size()).adjusted(-margin, -margin, margin, margin);
    visible &= window->rect();
    if (visible.isEmpty()) {
        m_view->hide();
        return;
    }
    m_view->setGeometry(visible);
    m_view->setShape(control.translated(-visible.topLeft()), QRect(QPoint(0, 0), visible.size()),
                     widget->palette().color(QPalette::Active, QPalette::Highlight));
    m_view->raise();
    m_view->show();
}

namespace focus_moves_detail {

bool takesTab(const QWidget *widget, const QWidget *container)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(container)
        && !widget->focusProxy();
}

// Every control under `widget` that takes Tab, in the order of the widget tree, hidden ones included (Tab passes
// over them while they are hidden, and they keep their place for when they show).
void collect(QWidget *widget, QList<QWidget *> &into)
{
    for (QObject *child : widget->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow())
            continue;
        if ((control->focusPolicy() & Qt::TabFocus) && !control->focusProxy())
            into.append(control);
        collect(control, into);
    }
}

} // namespace focus_moves_detail

QWidget *firstTabStop(QWidget *container)
{
    if (!container)
        return nullptr;
    // A page made just now is not polished yet: the style decides then which of its widgets are stops (a scroll
    // area that holds controls is none).
    container->ensurePolished();
    // The focus chain runs through the whole window; the first of it inside the container that Tab stops at.
    for (QWidget *next = container->nextInFocusChain(); next && next != container; next = next->nextInFocusChain()) {
        if (container->isAncestorOf(next) && focus_moves_detail::takesTab(next, container))
            return next;
    }
    return nullptr;
}

QWidget *firstControl(QWidget *container)
{
    if (!container)
        return nullptr;
    container->ensurePolished();
    for (QWidget *next = container->nextInFocusChain(); next && next != container; next = next->nextInFocusChain()) {
        if (container->isAncestorOf(next) && focus_moves_detail::takesTab(next, container)
            && !qobject_cast<QScrollArea *>(next))
            return next;
    }
    return nullptr;
}

void focusFirstControl(QWidget *container)
{
    if (!container)
        return;
    // A container that names where its focus goes (a step's default button, its focus proxy) hands it there.
    if (container->focusProxy())
        container->setFocus(Qt::TabFocusReason);
    else if (QWidget *first = firstTabStop(container))
        first->setFocus(Qt::TabFocusReason);
    else
        container->setFocus(Qt::OtherFocusReason);
}

void keepTabOrderAsBuilt(QWidget *container)
{
    if (!container)
        return;
    QList<QWidget *> controls;
    focus_moves_detail::collect(container, controls);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

} // namespace pelko
