#include "ui/study/review_set_body.h"

#include "ui/kit/theme_colors.h"
#include "ui/live/live_segmented.h"
#include "ui/review/review_set_mode.h"
#include "ui/review/review_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pelko {

ReviewSetBody::ReviewSetBody(ReviewStore *store, const ReviewSet &set, bool startWithQuiz, const MenuBuilder &menu,
                             QWidget *parent)
    : QWidget(parent), m_set(set), m_modes(new ReviewSetModeModel(store, set, startWithQuiz, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    const QStringList titles = reviewModeTabTitles();
    const std::array<std::pair<qreal, qreal>, 3> sizes{{{12, 1}, {7, 1}, {5, 0.6}}};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        m_tabs[i] = new LiveSegmented(titles, sizes[i].first, sizes[i].second, this);
        m_tabs[i]->setSelection(m_modes->tabSelection());
        connect(m_tabs[i], &LiveSegmented::activated, m_modes, &ReviewSetModeModel::setTabSelection);
        top->addWidget(m_tabs[i]);
    }
    top->addStretch(1);
    if (menu) {
        m_menu = menu([this] { m_modes->showHistory(); });
        if (m_menu)
            top->addWidget(m_menu);
    }
    column->addLayout(top);
    m_modeView = makeReviewTextLabel(QString(), 15, FontWeight::regular, secondaryTextColor(), this);
    m_modeView->setAlignment(Qt::AlignCenter);
    column->addWidget(m_modeView, 1);
    connect(m_modes, &ReviewSetModeModel::modeChanged, this, [this](qint64 mode) {
        m_modes->recordMode(mode);
        showMode();
    });
    showMode();
    chooseTabs();
}

LiveSegmented *ReviewSetBody::tabs() const
{
    for (LiveSegmented *tabs : m_tabs)
        if (!tabs->isHidden())
            return tabs;
    return m_tabs.back();
}

void ReviewSetBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_modes->startWithQuiz())
        m_modes->recordMode(ReviewSetMode::quiz);
}

void ReviewSetBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    chooseTabs();
}

void ReviewSetBody::showMode()
{
    const int tab = m_modes->tabSelection();
    for (LiveSegmented *tabs : m_tabs)
        tabs->setSelection(tab);
    const QStringList titles = reviewModeTabTitles();
    m_modeView->setText(tab >= 0 ? titles.at(tab) : QString());
}

void ReviewSetBody::chooseTabs()
{
    // The room the tabs have: the body's width less its margins, the menu and the space beside it.
    const int room = width() - 40 - (m_menu ? m_menu->sizeHint().width() + 10 : 0);
    std::size_t chosen = m_tabs.size() - 1;
    for (std::size_t i = 0; i + 1 < m_tabs.size(); ++i)
        if (m_tabs[i]->naturalWidth() <= room) {
            chosen = i;
            break;
        }
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setVisible(i == chosen);
}

} // namespace pelko
