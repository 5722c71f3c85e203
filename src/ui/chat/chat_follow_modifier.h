#pragma once
// Connects a ChatFollowState to the scroll area of a chat list: it reports the visible height, the frame of the
// list content (the area's widget) and the wheel events over the list, and scrolls to the end with a 0.16 s
// ease-out whenever the state asks. Wheel events are watched on the list's own viewport, so scrolling anywhere
// else (the composer, another list, a child that scrolls itself) never counts as scrolling the list; every event
// goes on unchanged. Owned by the scroll area. Main thread.
#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace pelko {

class ChatFollowState;
class SpringAnimation;

class ChatFollowModifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int kScrollDurationMs = 160;

    ChatFollowModifier(ChatFollowState &state, QScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchContent();
    void reportViewport();
    void reportFrame();
    void revisionChanged();
    void scrollToEnd();

    ChatFollowState &m_state;
    QScrollArea *m_area;
    QPointer<QWidget> m_content;
    SpringAnimation *m_scroll;
    int m_reportedViewport = -1;
    // The revision whose scroll is still to come; a newer one supersedes it, so a burst of growth scrolls once.
    int m_ticket = 0;
};

} // namespace pelko
