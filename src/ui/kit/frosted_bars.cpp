/*
 * Lays content over the full area and puts an optional bar at the top and bottom, with a frost
 * behind the bottom one. Everything goes through relayout(), run at construction, on a resize and
 * when a bar's own events call for it; insetsChanged() then tells listeners that the height
 * covered by a bar is different.
 */
#include "ui/kit/frosted_bars.h"

#include "ui/kit/progressive_frost.h"

#include <QEvent>
#include <algorithm>

namespace pelko {

FrostedBars::FrostedBars(QWidget *content, QWidget *top, QWidget *bottom, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_top(top)
    , m_bottom(bottom)
    , m_frost(new ProgressiveFrost(ProgressiveFrost::Edge::bottom, kBottomFrostStrength, this))
{
    content->setParent(this);
    // Raised in turn, so the frost lies above the content and the bars above the frost.
    m_frost->raise();
    for (QWidget *bar : {top, bottom}) {
        if (!bar)
            continue;
        bar->setParent(this);
        bar->raise();
        bar->installEventFilter(this);
    }
    m_frost->setVisible(bottom != nullptr);
    relayout();
}

int FrostedBars::barHeight(QWidget *bar) const
{
    // isHidden() rather than a test for visibility: a bar in a window not yet shown still counts.
    if (!bar || bar->isHidden())
        return 0;
    const int height = bar->hasHeightForWidth() ? bar->heightForWidth(width()) : bar->sizeHint().height();
    return std::max({height, bar->minimumHeight(), 0});
}

void FrostedBars::relayout()
{
    const int top = barHeight(m_top);
    const int bottom = barHeight(m_bottom);
    if (m_content)
        m_content->setGeometry(rect());
    if (m_top)
        m_top->setGeometry(0, 0, width(), top);
    if (m_bottom) {
        const QRect bar(0, height() - bottom, width(), bottom);
        m_bottom->setGeometry(bar);
        m_frost->setGeometry(m_frost->frameFor(bar));
    }
    if (top != m_topInset || bottom != m_bottomInset) {
        // Stored before the signal, so a listener that causes another pass finds the insets equal
        // and the signal is not sent again.
        m_topInset = top;
        m_bottomInset = bottom;
        Q_EMIT insetsChanged();
    }
}

void FrostedBars::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool FrostedBars::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden bar counts as height 0, so showing or hiding one moves the insets just as a changed
    // size hint does. The event is passed on, not consumed.
    if ((watched == m_top || watched == m_bottom)
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        relayout();
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
