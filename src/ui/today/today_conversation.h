#pragma once
// The Today page's conversation: a bubble for each question, a reply row for each answer (dots while it is
// pending, then the revealed text; a warning line when it failed), and an end marker. A pending reply row and the
// answer that replaces it share one id, so the same view carries on from the dots to the text.
//
// Scrolling: when a question joins the list it scrolls to the end marker and drops every follow flag; while an
// answer unfolds it keeps that question at the top, unless the user scrolled up or the list already follows.
// Answers are outside text and reach the screen only through safeMarkdown; questions are shown as plain text.
// Main thread.
#include "model/chat_turn.h"
#include "ui/chat/ai_reply_rows.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace pelko {

class AIReplyView;
class SelectableAnswerText;
class ChatFollowState;
class SpringAnimation;
class TodayViewport;

class TodayConversation : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kEndMarker = QStringLiteral("end");
    static constexpr qreal kRowSpacing = 16;
    static constexpr qreal kBubbleRadius = 18;
    static constexpr int kReplyFadeMs = 200;

    TodayConversation(ChatFollowState &follow, TodayViewport &viewport, QWidget *parent = nullptr);
    ~TodayConversation() override;

    // The conversation as it is now. A change of the number of turns after the first call scrolls to the new
    // question (scrollToNewQuestion).
    void setTurns(const QList<ChatTurn> &turns, bool sending);

    const QList<AIChatRow> &rows() const { return m_rows; }
    // The view of the row with `id`: the user row, or the reply view of a reply row; none for an unknown id.
    QWidget *rowView(const QString &id) const { return m_views.value(id); }
    AIReplyView *replyView(const QString &id) const;
    QScrollArea *scrollArea() const { return m_area; }
    QWidget *endMarker() const { return m_end; }
    // The id of the row the last scroll request brought into view (kEndMarker for the end); empty before any.
    const QString &lastScrollTarget() const { return m_lastScrollTarget; }

    void scrollToNewQuestion();
    // A reply view's revealed text grew.
    void followReply();

    // The plain text a question bubble shows, and the failure line of a failed answer (for pictures and tests).
    static QWidget *makeUserBubble(const ChatTurn &turn);
    static QWidget *makeFailure(const QString &message);

Q_SIGNALS:
    void scrollRequested(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild(bool fadeInReplies);
    QWidget *makeRow(const AIChatRow &row);
    AIReplyView *makeReply(const AIChatRow &row);
    AIReplyStage stageOf(const QString &id) const;
    static void renderFull(SelectableAnswerText *full, const AIReplyStage &stage);
    void updateHeight();
    // Scrolls so that `target` sits at the top edge (`atBottom` false) or at the bottom edge.
    void scrollTo(QWidget *target, bool atBottom, const QString &id);

    ChatFollowState &m_follow;
    TodayViewport &m_viewport;
    QList<ChatTurn> m_turns;
    QList<AIChatRow> m_rows;
    bool m_shownOnce = false;
    QHash<QString, QWidget *> m_views;
    QScrollArea *m_area;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QWidget *m_end;
    SpringAnimation *m_scroll;
    QString m_lastScrollTarget;
    bool m_updatingHeight = false;
};

} // namespace pelko
