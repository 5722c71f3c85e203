#include "ui/review/review_content_slot.h"

#include "ui/onboarding/pelko_loading_view.h"

#include <QVBoxLayout>

namespace pelko {

ReviewContentSlot::ReviewContentSlot(QVBoxLayout *layout, int index, QObject *parent)
    : QObject(parent), m_layout(layout), m_index(index)
{
}

void ReviewContentSlot::clear()
{
    if (m_loading) {
        // The host replaces a loading view only once it has let go; nothing to tell.
        disconnect(m_loading, nullptr, this, nullptr);
        m_loaderUp = false;
    }
    m_loading = nullptr;
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = nullptr;
}

void ReviewContentSlot::show(QWidget *content)
{
    clear();
    m_current = content;
    m_layout->insertWidget(m_index, content, 1);
    content->show();
}

void ReviewContentSlot::showLoading(PelkoLoadingView *view)
{
    clear();
    m_loading = view;
    connect(view, &PelkoLoadingView::shownChanged, this, &ReviewContentSlot::setLoaderUp);
    m_current = view;
    m_layout->insertWidget(m_index, view, 1);
    view->show();
}

void ReviewContentSlot::setLoaderUp(bool up)
{
    if (up == m_loaderUp)
        return;
    m_loaderUp = up;
    Q_EMIT loaderUpChanged();
}

} // namespace pelko
