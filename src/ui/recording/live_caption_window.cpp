#include "ui/recording/live_caption_window.h"

#include <QEvent>
#include <QWidget>

namespace pelko {

LiveCaptionWindow &LiveCaptionWindow::shared()
{
    static LiveCaptionWindow *window = new LiveCaptionWindow; // lives as long as the process
    return *window;
}

void LiveCaptionWindow::show()
{
    if (!m_panel) {
        auto *panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        panel->setObjectName(QStringLiteral("floatingCaptions"));
        panel->setWindowTitle(QStringLiteral("Floating Captions"));
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        panel->resize(560, 160);
        panel->installEventFilter(this);
        // A panel destroyed without a close event must not leave the window marked open.
        connect(panel, &QObject::destroyed, this, &LiveCaptionWindow::panelClosed);
        m_panel = panel;
    }
    m_panel->show();
    m_panel->raise();
    setOpen(true);
}

void LiveCaptionWindow::close()
{
    if (m_panel)
        m_panel->close();
    else
        setOpen(false);
}

bool LiveCaptionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Close) {
        // The panel's content goes with it; the next show() builds a fresh one.
        QWidget *panel = m_panel;
        disconnect(panel, &QObject::destroyed, this, &LiveCaptionWindow::panelClosed);
        panelClosed();
        panel->deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

void LiveCaptionWindow::panelClosed()
{
    if (m_panel)
        m_panel->removeEventFilter(this);
    m_panel.clear();
    setOpen(false);
}

void LiveCaptionWindow::setOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    Q_EMIT isOpenChanged(open);
}

} // namespace pelko
