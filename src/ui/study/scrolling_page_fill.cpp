#include "ui/study/scrolling_page_fill.h"

#include <QAbstractScrollArea>
#include <QMetaObject>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace pelko {

void fillScrollingPageToView(QWidget *column, QPointer<QScrollBar> &followed, const std::function<bool()> &hasMore,
                             const std::function<void()> &buildStep, const std::function<void()> &again)
{
    if (!hasMore())
        return;
    QAbstractScrollArea *page = nullptr;
    for (QWidget *above = column->parentWidget(); above && !page; above = above->parentWidget())
        page = qobject_cast<QAbstractScrollArea *>(above);
    if (!page) {
        // Nothing scrolls: everything is in view.
        while (hasMore())
            buildStep();
        return;
    }
    QScrollBar *bar = page->verticalScrollBar();
    if (followed != bar) {
        if (followed)
            QObject::disconnect(followed, nullptr, column, nullptr);
        followed = bar;
        // A step laid out changes the range, which asks again until the steps reach past the page's end.
        QObject::connect(bar, &QScrollBar::valueChanged, column, again);
        QObject::connect(bar, &QScrollBar::rangeChanged, column, again);
    }
    // What is built reaches less than a page below what is shown: one step more.
    if (bar->maximum() - bar->value() < 2 * std::max(page->viewport()->height(), 1)) {
        buildStep();
        // Looked at again once the step is laid out, should it leave the range as it was.
        QMetaObject::invokeMethod(column, again, Qt::QueuedConnection);
    }
}

} // namespace pelko
