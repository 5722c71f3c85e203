/*
 * Walks the turns once and remembers the last question without a reply, so that a reply row is
 * named after its question both while pending and once stored.
 */
#include "ui/chat/ai_reply_rows.h"

#include "core/stored_json.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString AIChatRow::replyID(const QUuid &questionID)
{
    return u"reply-"_s + uuidText(questionID);
}

QList<AIChatRow> AIChatRow::rows(const QList<ChatTurn> &turns, bool pending, const std::optional<QString> &partial)
{
    QList<AIChatRow> rows;
    rows.reserve(turns.size() + 1);
    std::optional<QUuid> unanswered;
    for (const ChatTurn &turn : turns) {
        if (turn.role == ChatTurn::Role::user) {
            rows.append(AIChatRow{uuidText(turn.id), Kind::user, turn, AIReplyStage::waiting()});
            unanswered = turn.id;
            continue;
        }
        const AIReplyStage stage = turn.error ? AIReplyStage::failed(*turn.error) : AIReplyStage::done(turn.content);
        // Only the first reply after a question takes its id. A second one in a row finds none
        // open and uses its own, which keeps the row ids distinct.
        rows.append(AIChatRow{unanswered ? replyID(*unanswered) : uuidText(turn.id), Kind::reply, turn, stage});
        unanswered.reset();
    }
    if (pending && unanswered)
        rows.append(AIChatRow{replyID(*unanswered), Kind::reply, std::nullopt, AIReplyStage::partial(partial)});
    return rows;
}

} // namespace pelko
