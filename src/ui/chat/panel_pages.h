#pragma once
// The pages inside the side panel: the chat page, kept for the panel's whole life so its conversation, draft and
// scroll position survive a look at the notes, and the notes page, made the first time it is shown and then kept
// behind the chat page with its editor, scroll position and lock. The shared panel state's mode picks the page on
// screen; an animated change fades the old page out over the new one.
#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

namespace pelko {

class ChatPanelState;

class PanelPages : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;

    // Takes `chatPage`. `notesBuilt`: the panel opened on the notes page, so that page is made at once rather
    // than on the first switch to it. Without a factory the notes page is an empty page.
    PanelPages(ChatPanelState &state, QWidget *chatPage, PageFactory makeNotesPage, bool notesBuilt,
               QWidget *parent = nullptr);

    QWidget *chatPage() const { return m_chatPage; }
    // None until the notes page has been shown once (or was built at once).
    QWidget *notesPage() const { return m_notesPage; }
    QWidget *currentPage() const;
    // The picture of the page that is fading out; none when no fade runs.
    QWidget *fadeCover() const { return m_cover; }

private:
    void showMode(bool animated);
    void buildNotesPage();

    ChatPanelState &m_state;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_chatPage;
    QPointer<QWidget> m_notesPage;
    PageFactory m_makeNotesPage;
    QPointer<QWidget> m_cover;
};

} // namespace pelko
