#pragma once
// An answer in the chat list: the reply revealed as it arrives, then the finished answer as selectable text with
// its time links and the actions under it (copy, rate, ask again); a failure shows the error card in its place.
// The pending reply shows only the thinking dots: no actions, no card.
#include "model/chat_turn.h"
#include "ui/chat/ai_reply_stage.h"
#include "ui/chat/reply_action_row.h"
#include "ui/chat/selectable_answer_text.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class AIReplyView;

class MacReplyRow : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> retry;
        std::function<void(const QString &)> rate;
        std::function<void()> openSettings;
        std::function<void(const QUrl &)> openLink;
        // The recording's length in seconds when known: times past it are not made links.
        std::function<std::optional<double>()> recordingLength;
    };

    MacReplyRow(const AIReplyStage &stage, const std::optional<ChatTurn> &turn, bool busy, Actions actions,
                QWidget *parent = nullptr);

    // The same row, its reply moved on: a new stage, the stored turn (a rating changed), the busy state.
    void setReply(const AIReplyStage &stage, const std::optional<ChatTurn> &turn, bool busy);

    const std::optional<ChatTurn> &turn() const { return m_turn; }
    bool isBusy() const { return m_busy; }
    AIReplyView *replyView() const { return m_view; }
    // Made when the reply view first shows them; none before.
    ReplyActionRow *actionRow() const { return m_actions; }
    QWidget *errorCard() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void renderFull();
    std::optional<double> recordingLength() const;

    // Kept here too: the reply view asks for its parts while it is being made.
    AIReplyStage m_stage;
    std::optional<ChatTurn> m_turn;
    bool m_busy;
    Actions m_callbacks;
    AIReplyView *m_view;
    QPointer<SelectableAnswerText> m_full;
    QPointer<ReplyActionRow> m_actions;
};

} // namespace pelko
