/*
 * Lays out the buttons under an answer and feeds them from the stored turn. A click on a rating
 * button reports "up" or "down" to onRate and changes nothing here; the button fills when the
 * owner passes the updated turn to setTurn.
 */
#include "ui/chat/reply_action_row.h"

#include "ui/chat/copy_button.h"
#include "ui/chat/rate_button.h"
#include "ui/chat/retry_button.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

ReplyActionRow::ReplyActionRow(const std::optional<ChatTurn> &turn, bool busy, std::function<void()> onRetry,
                               std::function<void(const QString &)> onRate, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"ReplyActionRow"_s);
    m_copy = new CopyButton(QString(), u"复制回答"_s);
    // The rating travels with the recording's chat when it syncs, so the tooltips make no claim about where it
    // is kept.
    m_up = new RateButton(u"hand.thumbsup"_s, false, u"回答得好"_s, [onRate] {
        if (onRate)
            onRate(u"up"_s);
    });
    m_down = new RateButton(u"hand.thumbsdown"_s, false, u"回答得不好"_s, [onRate] {
        if (onRate)
            onRate(u"down"_s);
    });
    m_retry = new RetryButton(busy, std::move(onRetry));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_copy);
    row->addWidget(m_up);
    row->addWidget(m_down);
    row->addWidget(m_retry);
    row->addStretch();
    // The rating buttons are built as off and the copy button without text; this call brings them
    // to the turn's state.
    setTurn(turn);
}

void ReplyActionRow::setTurn(const std::optional<ChatTurn> &turn)
{
    const std::optional<QString> rating = turn ? turn->rating : std::nullopt;
    m_copy->setCopyText(turn ? turn->content : QString());
    // An empty optional equals no string, so an unrated answer turns both off; "up" gives true
    // here and false below.
    m_up->setOn(rating == u"up"_s);
    m_down->setOn(rating == u"down"_s);
}

void ReplyActionRow::setBusy(bool busy)
{
    m_retry->setBusy(busy);
}

} // namespace pelko
