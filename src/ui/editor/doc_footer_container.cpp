#include "ui/editor/doc_footer_container.h"

#include "ui/editor/doc_text_view.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace pelko {

DocFooterContainer::DocFooterContainer(DocTextView *textView, QWidget *footer, QWidget *parent)
    : QWidget(parent)
    , m_textView(textView)
    , m_host(new QWidget(this))
{
    setAutoFillBackground(false);
    m_textView->setParent(this);
    // The text first, the footer's host above it in the stacking order.
    m_textView->stackUnder(m_host);
    m_textView->installEventFilter(this);
    // The text column's side margin is the viewport's place in the view. The view sets it in its own resize
    // handling, after this container has seen the resize, so the footer follows the viewport as it moves.
    m_textView->viewport()->installEventFilter(this);
    m_host->setAutoFillBackground(false);
    // A footer asks its parent, the host, to lay out again when its height for a width changes.
    m_host->installEventFilter(this);
    m_textView->show();
    m_host->show();
    setFooter(footer);
}

DocFooterContainer::~DocFooterContainer()
{
    m_textView->removeEventFilter(this);
    m_textView->viewport()->removeEventFilter(this);
}

void DocFooterContainer::setFooter(QWidget *footer)
{
    delete m_footer;
    m_footer = footer;
    if (footer) {
        footer->setParent(m_host);
        footer->show();
    }
    measureFooter();
}

void DocFooterContainer::measureFooter()
{
    qreal height = 0;
    if (m_footer) {
        const int width = std::max(1, m_host->width());
        height = m_footer->hasHeightForWidth() ? m_footer->heightForWidth(width) : m_footer->sizeHint().height();
        m_footer->setGeometry(0, 0, width, std::max(0, int(std::ceil(height))));
    }
    footerHeightChanged(std::max<qreal>(0, height));
}

void DocFooterContainer::footerHeightChanged(qreal height)
{
    if (std::abs(height - m_footerHeight) <= 0.5)
        return;
    m_footerHeight = height;
    layoutContents();
}

void DocFooterContainer::layoutContents()
{
    if (m_laying)
        return;
    m_laying = true;
    ++m_layouts;
    const int width = this->width();
    if (std::abs(m_textView->width() - width) > 0.5 || m_textView->x() != 0)
        m_textView->setGeometry(0, 0, width, m_textView->height());
    if (m_textView->y() != 0)
        m_textView->move(0, 0);
    // The footer lines up with the text column and starts 36 points under the text.
    const qreal inset = m_textView->currentInset();
    const qreal top = m_textView->geometry().bottom() + 1 + kGap;
    const int hostWidth = int(std::max<qreal>(100, width - 2 * inset));
    const QRect host(int(std::lround(inset)), int(std::lround(top)), hostWidth,
                     int(std::ceil(std::max<qreal>(m_footerHeight, 1))));
    const bool widthChanged = host.width() != m_host->width();
    m_host->setGeometry(host);
    if (m_footer && widthChanged) {
        m_laying = false;
        measureFooter();
        m_laying = true;
    }
    const qreal wanted = top + m_footerHeight;
    if (std::abs(wanted - m_contentHeight) > 0.5) {
        m_contentHeight = wanted;
        resize(width, int(std::ceil(wanted)));
        Q_EMIT contentHeightChanged();
    }
    m_laying = false;
}

void DocFooterContainer::followSuperviewWidth()
{
    QWidget *superview = parentWidget();
    if (superview && std::abs(superview->width() - width()) > 0.5)
        resize(superview->width(), height());
}

bool DocFooterContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textView && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        layoutContents();
    else if (watched == m_textView->viewport() && event->type() == QEvent::Move)
        layoutContents();
    else if (watched == m_host && event->type() == QEvent::LayoutRequest)
        measureFooter();
    return QWidget::eventFilter(watched, event);
}

void DocFooterContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        layoutContents();
}

bool DocFooterContainer::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        followSuperviewWidth();
    return QWidget::event(event);
}

} // namespace pelko
