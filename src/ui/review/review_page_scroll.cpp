/*
 * Stores a page's scroll area in a child object of it and finds that object again from a view
 * inside by walking up the parents.
 */
#include "ui/review/review_page_scroll.h"

#include <QWidget>

namespace pelko {

ReviewPageScrollKey::ReviewPageScrollKey(QScrollArea *page)
    : QObject(page)
    , m_page(page)
{
}

ReviewPageScroll ReviewPageScrollKey::value() const
{
    return ReviewPageScroll{m_page, m_page ? m_page->viewport()->height() : 0};
}

std::optional<ReviewPageScroll> ReviewPageScrollKey::find(const QWidget *view)
{
    // The walk starts at the parent, so a key attached to `view` itself does not count; a null
    // view finds nothing.
    for (const QWidget *ancestor = view ? view->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (const auto *key = ancestor->findChild<ReviewPageScrollKey *>(QString(), Qt::FindDirectChildrenOnly))
            return key->value();
    }
    return std::nullopt;
}

} // namespace pelko
