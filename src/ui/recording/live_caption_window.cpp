/*
 * Builds the caption panel on show() and tears it down when it closes, with m_panel telling
 * whether one exists. The object filters events twice: on the panel, to save its frame and notice
 * its closing, and on the application, to turn left presses into window moves. Whichever way the
 * panel ends, panelClosed() removes the filters, drops a pending save and signals the change.
 */
#include "ui/recording/live_caption_window.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "ui/recording/caption_window_rules.h"
#include "ui/recording/live_caption_window_view.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pelko {

LiveCaptionWindow &LiveCaptionWindow::shared()
{
    static LiveCaptionWindow *window = new LiveCaptionWindow; // lives as long as the process
    return *window;
}

LiveCaptionWindowView *LiveCaptionWindow::view() const
{
    return m_view;
}

void LiveCaptionWindow::show()
{
    if (m_panel) {
        m_panel->raise();
        return;
    }
    const bool pinned = caption_window::storedPinned(Settings::standard());
    auto *panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    panel->setObjectName(u"floatingCaptions"_s);
    panel->setWindowTitle(bilingualText(u"浮窗字幕"_s, u"Floating Captions"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setMinimumSize(caption_window::kMinimumSize.toSize());

    auto *view = new LiveCaptionWindowView(panel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The view's close button thus ends in the panel's Close event, where the frame is saved.
    connect(view, &LiveCaptionWindowView::closeRequested, panel, &QWidget::close);
    connect(view, &LiveCaptionWindowView::pinnedChanged, this, &LiveCaptionWindow::applyPin);

    QList<QRectF> screens;
    // The primary screen heads the list; the loop below then skips it so it appears once.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append(screen->availableGeometry());
    }
    panel->setGeometry(
        caption_window::openingFrame(caption_window::savedFrame(Settings::standard()), screens).toAlignedRect());

    panel->installEventFilter(this);
    // Presses on the captions reach the panel through the application, whichever child is under the pointer.
    qApp->installEventFilter(this);
    // A panel destroyed without a close event must not leave the window marked open.
    connect(panel, &QObject::destroyed, this, &LiveCaptionWindow::panelClosed);
    m_panel = panel;
    m_view = view;
    // Listeners of isOpenChanged already find panel() and view() set, though the panel is not
    // shown yet.
    setOpen(true);
    panel->show();
    panel->raise();
}

void LiveCaptionWindow::close()
{
    if (m_panel)
        m_panel->close();
    else
        setOpen(false);
}

void LiveCaptionWindow::applyPin(bool pinned)
{
    if (!m_panel)
        return;
    // Changing a shown window's flags hides it; show it again without taking the focus.
    m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    m_panel->show();
}

void LiveCaptionWindow::saveFrameSoon()
{
    // Dragging moves the panel many times a second; the settings file is written once it rests.
    m_frameSave = Clock::shared().callAfter(Milliseconds(400), this, [this] {
        if (m_panel)
            caption_window::saveFrame(Settings::standard(), QRectF(m_panel->geometry()));
    });
}

bool LiveCaptionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_panel)
        return QObject::eventFilter(watched, event);
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (m_panel->isVisible())
                saveFrameSoon();
            break;
        case QEvent::Close: {
            // The panel's content goes with it; the next show() builds a fresh one.
            caption_window::saveFrame(Settings::standard(), QRectF(m_panel->geometry()));
            QWidget *panel = m_panel;
            // Deletion comes later, and a show() before it would build a new panel; the old one's
            // destroyed signal must not clear that one.
            disconnect(panel, &QObject::destroyed, this, &LiveCaptionWindow::panelClosed);
            panelClosed();
            // The panel is still handling its close event, so it cannot be deleted on the spot.
            panel->deleteLater();
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // The application filter also sees events of objects that are not widgets, such as window
        // handles. The cast drops those, and the window test drops popup menus and other windows.
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *press = static_cast<QMouseEvent *>(event);
        if (widget && widget->window() == m_panel && press->button() == Qt::LeftButton) {
            const QPointF pos = m_panel->mapFromGlobal(press->globalPosition());
            const QRectF jump = m_view ? m_view->jumpFrame() : QRectF();
            if (caption_window::pressDragsPanel(pos, QSizeF(m_panel->size()), jump) && m_panel->windowHandle()) {
                // The window system takes over the drag, and the press is swallowed so the widget
                // under the pointer does not also handle it.
                m_panel->windowHandle()->startSystemMove();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void LiveCaptionWindow::panelClosed()
{
    // Null already when the panel is being destroyed, since QPointer clears itself before
    // destroyed is emitted.
    if (m_panel)
        m_panel->removeEventFilter(this);
    qApp->removeEventFilter(this);
    m_frameSave.reset();
    m_panel.clear();
    m_view.clear();
    setOpen(false);
}

void LiveCaptionWindow::setOpen(bool open)
{
    // A close() with nothing open ends here and emits no signal.
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    Q_EMIT isOpenChanged(open);
}

} // namespace pelko
