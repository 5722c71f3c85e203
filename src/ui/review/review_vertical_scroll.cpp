#include "ui/review/review_vertical_scroll.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pelko {

ReviewVerticalScroll::ReviewVerticalScroll(Content content, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(content))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QScrollArea *ReviewVerticalScroll::proxy() const
{
    return m_page ? m_page->proxy.data() : m_ownScroll.data();
}

bool ReviewVerticalScroll::event(QEvent *event)
{
    // Built when first shown, where it is by then: not once for where it was made and again for the page.
    if (event->type() == QEvent::Show || (event->type() == QEvent::ParentChange && m_built))
        follow();
    return QWidget::event(event);
}

void ReviewVerticalScroll::follow()
{
    const std::optional<ReviewPageScroll> page = ReviewPageScrollKey::find(this);
    const QScrollArea *pageArea = page ? page->proxy.data() : nullptr;
    const QScrollArea *shownArea = m_page ? m_page->proxy.data() : nullptr;
    const bool wasInPage = m_page.has_value();
    m_page = page;
    if (m_built && page.has_value() == wasInPage && pageArea == shownArea)
        return;
    m_built = true;
    delete m_ownScroll;
    delete m_content;
    if (page) {
        m_content = m_build(page->proxy);
        if (m_content)
            layout()->addWidget(m_content);
        return;
    }
    m_ownScroll = new QScrollArea(this);
    m_ownScroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: a nameless frame round the whole mode. The keys its controls leave still scroll it.
    m_ownScroll->setFocusPolicy(Qt::NoFocus);
    m_ownScroll->setWidgetResizable(true);
    m_ownScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ownScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page's own ground shows through.
    m_ownScroll->setAutoFillBackground(false);
    m_ownScroll->viewport()->setAutoFillBackground(false);
    m_content = m_build(m_ownScroll);
    m_ownScroll->setWidget(m_content);
    // setWidget() has the content fill its ground with the window's colour, a box behind it on the page's.
    if (m_content)
        m_content->setAutoFillBackground(false);
    layout()->addWidget(m_ownScroll);
}

} // namespace pelko
