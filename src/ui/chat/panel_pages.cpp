#include "ui/chat/panel_pages.h"

#include "ui/chat/chat_panel_state.h"

#include <QStackedLayout>

namespace pelko {

PanelPages::PanelPages(ChatPanelState &state, QWidget *chatPage, PageFactory makeNotesPage, bool notesBuilt,
                       QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedLayout(this))
    , m_chatPage(chatPage)
    , m_makeNotesPage(std::move(makeNotesPage))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(chatPage);
    if (notesBuilt)
        buildNotesPage();
    connect(&state, &ChatPanelState::modeChanged, this, &PanelPages::showMode);
    showMode();
}

QWidget *PanelPages::currentPage() const
{
    return m_stack->currentWidget();
}

void PanelPages::buildNotesPage()
{
    if (m_notesPage)
        return;
    m_notesPage = m_makeNotesPage ? m_makeNotesPage() : new QWidget;
    m_stack->addWidget(m_notesPage);
}

void PanelPages::showMode()
{
    if (m_state.mode() == ChatPanelState::Mode::notes) {
        buildNotesPage();
        m_stack->setCurrentWidget(m_notesPage);
    } else {
        m_stack->setCurrentWidget(m_chatPage);
    }
}

} // namespace pelko
