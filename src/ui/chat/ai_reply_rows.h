#pragma once
// The rows of a chat list: one per question and one per reply. A pending reply takes the identity its stored
// answer will have ("reply-" and the question's id), so the list keeps one reply view from the dots to the text.
#include "model/chat_turn.h"
#include "ui/chat/ai_reply_stage.h"

#include <QList>
#include <QString>
#include <optional>

namespace pelko {

struct AIChatRow {
    enum class Kind : quint8 { user, reply };

    QString id;
    Kind kind = Kind::user;
    // The question of a user row; the stored answer of a reply row, none while the reply is pending.
    std::optional<ChatTurn> turn;
    // Reply rows only.
    AIReplyStage stage = AIReplyStage::waiting();

    bool operator==(const AIChatRow &) const = default;

    // The identity of the reply row that answers the question with `questionID`.
    static QString replyID(const QUuid &questionID);
    // The rows of `turns` (oldest first); with `pending`, a last reply row for the question still unanswered, at
    // the stage `partial` gives.
    static QList<AIChatRow> rows(const QList<ChatTurn> &turns, bool pending,
                                 const std::optional<QString> &partial = std::nullopt);
};

} // namespace pelko
