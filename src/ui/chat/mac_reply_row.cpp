/*
 * Shows one answer by wrapping an AIReplyView and supplying its parts through factory callbacks:
 * the full text, the failure card and the footer. The callbacks read the row's own stage, turn and
 * busy state, so these must be up to date before the view gets a new stage. Parts already made are
 * updated in place through guarded pointers, which stay null until the factory has run.
 */
#include "ui/chat/mac_reply_row.h"

#include "ui/chat/ai_reply_style.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/chat/chat_reply_renderer.h"
#include "ui/chat/reply_action_row.h"
#include "ui/chat/reply_error_card.h"
#include "ui/chat/selectable_answer_text.h"

#include <QEvent>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace pelko {

MacReplyRow::MacReplyRow(const AIReplyStage &stage, const std::optional<ChatTurn> &turn, bool busy,
                         Actions actions, QWidget *parent)
    : QWidget(parent), m_stage(stage), m_turn(turn), m_busy(busy), m_callbacks(std::move(actions))
{
    setObjectName(u"MacReplyRow"_s);
    AIReplyView::Content content;
    content.render = [this](const QString &text) { return renderReplyText(text, recordingLength()).value; };
    // The same pair that renderFull passes with the finished text; change both together.
    content.typing = {15, 5};
    content.onGrow = [] {};
    content.full = [this]() -> QWidget * {
        m_full = new SelectableAnswerText;
        renderFull();
        return m_full;
    };
    content.failure = [this]() -> QWidget * {
        // The view gets a widget even when nothing failed. An empty one is no ReplyErrorCard, so
        // errorCard() then returns null.
        if (!m_stage.isFailed())
            return new QWidget;
        return new ReplyErrorCard(m_stage.text(), m_callbacks.retry, m_callbacks.openSettings);
    };
    content.footer = [this]() -> QWidget * {
        m_actions = new ReplyActionRow(m_turn, m_busy, m_callbacks.retry, m_callbacks.rate);
        return m_actions;
    };
    m_view = new AIReplyView(stage, AIReplyStyle::panel(), std::move(content), this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void MacReplyRow::setReply(const AIReplyStage &stage, const std::optional<ChatTurn> &turn, bool busy)
{
    // Compared before m_stage is overwritten; a mere change of rating or busy state skips
    // rendering the text again.
    const bool textChanged = stage != m_stage;
    m_stage = stage;
    m_turn = turn;
    m_busy = busy;
    m_view->setStage(stage);
    if (textChanged)
        renderFull();
    if (m_actions) {
        m_actions->setTurn(turn);
        m_actions->setBusy(busy);
    }
    updateGeometry();
}

QWidget *MacReplyRow::errorCard() const
{
    return qobject_cast<ReplyErrorCard *>(m_view->failureView());
}

void MacReplyRow::renderFull()
{
    // Nothing to fill until the view has asked for the full text; the factory itself calls this
    // right after making it.
    if (!m_full)
        return;
    const QString text = m_stage.hasReplyText() ? m_stage.text() : QString();
    // The link handler is captured by copy, so the callback doesn't depend on the row.
    m_full->render(renderReplyText(text, recordingLength()).value, 15, 5, [open = m_callbacks.openLink](const QUrl &url) {
        if (open)
            open(url);
    });
}

std::optional<double> MacReplyRow::recordingLength() const
{
    return m_callbacks.recordingLength ? m_callbacks.recordingLength() : std::nullopt;
}

int MacReplyRow::heightForWidth(int width) const
{
    return m_view->heightForWidth(width);
}

QSize MacReplyRow::sizeHint() const
{
    return m_view->sizeHint();
}

bool MacReplyRow::event(QEvent *event)
{
    // The reply view is placed by hand, not by a layout: its growth (a line revealed, the finished answer, the
    // error card) reaches the chat list only through the row's own hint.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void MacReplyRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace pelko
