/*
 * Keeps a scrolling column of chat widgets in step with a list of turns. setTurns turns the list
 * into rows, and rebuild matches the rows to existing widgets by id through m_views, so a widget
 * lives on while its row's id stays in the list. Reply views pull their text through callbacks
 * that look the stage up in m_rows, which is why m_rows is replaced before rebuild runs. Layout
 * events on the column lead back to updateHeight, which fixes the scroll area's height, and
 * scrolls are queued so that they measure the finished layout.
 */
#include "ui/today/today_conversation.h"

#include "core/stored_json.h"
#include "core/text_safety.h"
#include "ui/chat/ai_reply_style.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/chat/chat_follow_modifier.h"
#include "ui/chat/chat_follow_state.h"
#include "ui/chat/selectable_answer_text.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/today/today_viewport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace today_conversation_detail {

// The question on the theme's soft tint, in a continuous rounded rectangle: as wide as its text on one line, and
// wrapping within the width it is given.
class Bubble : public QWidget
{
public:
    static constexpr int kPadH = 14;
    static constexpr int kPadV = 10;

    explicit Bubble(const QString &text, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(u"TodayUserBubble"_s);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(kPadH, kPadV, kPadH, kPadV);
        m_label = makePlainTextLabel(text, 15, FontWeight::regular, primaryTextColor(), this);
        m_label->setWordWrap(true);
        m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_label->setObjectName(u"TodayUserText"_s);
        layout->addWidget(m_label);
        // Maximum makes the size hint the upper bound, so a short question stays narrow instead of
        // filling the row. The height-for-width flag lets the row's layout ask how tall the text
        // gets once it wraps.
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        // The longest line unwrapped; the row narrows it to what is left beside the spacer.
        int widest = 0;
        for (const QString &line : m_label->text().split(u'\n'))
            widest = std::max(widest, m_label->fontMetrics().horizontalAdvance(line));
        // Both paddings plus 2 spare pixels for the label: a longest line of 100 gives 100 + 28 +
        // 2 = 130, which leaves the text 102.
        const int width = widest + 2 * kPadH + 2;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {2 * kPadH + 20, m_label->fontMetrics().height() + 2 * kPadV}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // The label gets the width without the padding, held at 1 or more: a width of 20 would
        // otherwise ask it about 20 - 28 = -8.
        return m_label->heightForWidth(std::max(width - 2 * kPadH, 1)) + 2 * kPadV;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), TodayConversation::kBubbleRadius, TodayConversation::kBubbleRadius);
        painter.fillPath(path, themeSoftTint().color());
    }

private:
    QLabel *m_label;
};

// The orange warning symbol before the failure's description.
class WarningSymbol : public QWidget
{
public:
    explicit WarningSymbol(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(rect()), u"exclamationmark.triangle"_s, systemOrangeColor().color());
    }
};

} // namespace today_conversation_detail

TodayConversation::TodayConversation(ChatFollowState &follow, TodayViewport &viewport, QWidget *parent)
    : QWidget(parent)
    , m_follow(follow)
    , m_viewport(viewport)
    , m_area(new QScrollArea(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_end(new QWidget(m_content))
    , m_scroll(new SpringAnimation(this))
{
    setObjectName(u"TodayConversation"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);

    m_area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the rows wrap to it; there is no horizontal
    // scroll bar to reach anything wider.
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->viewport()->setAutoFillBackground(false);
    m_content->setObjectName(u"TodayConversationColumn"_s);
    m_column->setContentsMargins(0, 4, 0, 4);
    m_column->setSpacing(int(kRowSpacing));
    m_end->setObjectName(kEndMarker);
    m_end->setFixedHeight(1);
    // The marker goes in first and rebuild inserts the rows by index from 0, which pushes it down,
    // so it stays last without being moved.
    m_column->addWidget(m_end);
    m_area->setWidget(m_content);
    // Set after setWidget, which turns it on: the list lies on the card, not on a panel of its own.
    m_content->setAutoFillBackground(false);
    // The column's own layout and resize events are what tell this widget that the content's
    // height may have changed; see eventFilter.
    m_content->installEventFilter(this);

    new ConversationMaxHeight(viewport, m_area);
    new ChatFollowModifier(follow, m_area);

    m_scroll->setSpring(standardSpring());
    // The spring runs on fractional positions while the scroll bar takes whole ones, so each step
    // is rounded.
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_area->verticalScrollBar()->setValue(int(std::lround(value.toDouble())));
    });
    connect(&viewport, &TodayViewport::heightChanged, this, &TodayConversation::updateHeight);
    updateHeight();
}

TodayConversation::~TodayConversation() = default;

AIReplyView *TodayConversation::replyView(const QString &id) const
{
    // The cast gives null for a user row, and an unknown id gives null too.
    return qobject_cast<AIReplyView *>(m_views.value(id));
}

void TodayConversation::setTurns(const QList<ChatTurn> &turns, bool sending)
{
    // Must be read before m_turns is replaced. Going from 2 turns to 3 counts as a change; the
    // first call does not, however many turns it brings. A list that got shorter counts as well,
    // and scrollToNewQuestion then decides by the last turn.
    const bool countChanged = m_shownOnce && turns.size() != m_turns.size();
    const bool firstDisplay = !m_shownOnce;
    m_shownOnce = true;
    m_turns = turns;
    m_rows = AIChatRow::rows(turns, sending);
    rebuild(!firstDisplay);
    if (countChanged)
        scrollToNewQuestion();
}

void TodayConversation::rebuild(bool fadeInReplies)
{
    QHash<QString, QWidget *> kept;
    for (const AIChatRow &row : std::as_const(m_rows)) {
        // Taking the view out of m_views leaves only views without a row behind, and the loop
        // further down removes those. A user row that already has its view falls through both
        // branches and is kept as it is.
        QWidget *view = m_views.take(row.id);
        if (auto *reply = qobject_cast<AIReplyView *>(view); reply && row.kind == AIChatRow::Kind::reply) {
            // The waiting row's view takes its answer in place and starts the reveal.
            reply->setStage(row.stage);
            // The full text may not have been built yet, and the cast then gives null. It needs
            // nothing here in that case, because content.full renders the current stage when it is
            // first asked for.
            if (auto *full = qobject_cast<SelectableAnswerText *>(reply->fullView()))
                renderFull(full, row.stage);
        } else if (!view) {
            view = makeRow(row);
            // A reply joining the list fades in; a question's bubble shows at once.
            if (fadeInReplies && row.kind == AIChatRow::Kind::reply)
                fadeInDetailWidget(view, easeOutCurve(), kReplyFadeMs);
        }
        kept.insert(row.id, view);
    }
    // Rows whose turns are gone (the conversation was reset) leave without a transition.
    for (QWidget *gone : std::as_const(m_views)) {
        // deleteLater keeps the widget alive until the event loop runs, so it has to leave the
        // column now for the indexes below to be right, and be hidden so that it is not seen in
        // the meantime.
        m_column->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_views = kept;
    int index = 0;
    for (const AIChatRow &row : std::as_const(m_rows)) {
        QWidget *view = m_views.value(row.id);
        // A new view has index -1 and so is inserted, which also gives it its parent. With two
        // rows in place, a new question goes to 2 and its reply to 3, and the end marker moves to
        // 4. Views already in place are not touched.
        if (m_column->indexOf(view) != index) {
            m_column->removeWidget(view);
            m_column->insertWidget(index, view);
        }
        ++index;
    }
    updateHeight();
}

QWidget *TodayConversation::makeUserBubble(const ChatTurn &turn)
{
    return new today_conversation_detail::Bubble(turn.content);
}

QWidget *TodayConversation::makeFailure(const QString &message)
{
    auto *failure = new QWidget;
    failure->setObjectName(u"TodayReplyFailure"_s);
    auto *layout = new QHBoxLayout(failure);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Aligned to the top, the symbol stays beside the first line when the message wraps.
    layout->addWidget(new today_conversation_detail::WarningSymbol, 0, Qt::AlignTop);
    QLabel *text = makePlainTextLabel(message, 14, FontWeight::regular, systemOrangeColor());
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 1);
    return failure;
}

QWidget *TodayConversation::makeRow(const AIChatRow &row)
{
    if (row.kind == AIChatRow::Kind::reply)
        return makeReply(row);
    auto *line = new QWidget;
    line->setObjectName(u"TodayUserRow"_s);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(80);
    layout->addStretch(1);
    layout->addWidget(makeUserBubble(row.turn.value_or(ChatTurn{})), 0, Qt::AlignVCenter);
    return line;
}

AIReplyView *TodayConversation::makeReply(const AIChatRow &row)
{
    AIReplyView::Content content;
    content.render = [](const QString &text) { return safeMarkdown(text, {}); };
    content.typing = {15, 5};
    // Growing text calls followReply, which keeps the question in view while its answer unfolds.
    content.onGrow = [this] { followReply(); };
    // The view asks for its parts when it first needs them, possibly while it is being made: they read the row's
    // stage from the list as it is at that moment.
    content.full = [this, id = row.id]() -> QWidget * {
        auto *full = new SelectableAnswerText;
        renderFull(full, stageOf(id));
        return full;
    };
    content.failure = [this, id = row.id]() -> QWidget * {
        // Read at call time, not captured, so a reply that fails after its view was made still
        // shows its own message. Null means there is no failure line to show.
        const AIReplyStage stage = stageOf(id);
        return stage.isFailed() ? makeFailure(stage.text()) : nullptr;
    };
    auto *view = new AIReplyView(row.stage, AIReplyStyle::card(), std::move(content));
    view->setObjectName(u"TodayReply"_s);
    return view;
}

AIReplyStage TodayConversation::stageOf(const QString &id) const
{
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&id](const AIChatRow &r) { return r.id == id; });
    // An id that is no longer in the list counts as still waiting, so a late callback gets a stage
    // without an answer instead of reading past the end.
    return row == m_rows.cend() ? AIReplyStage::waiting() : row->stage;
}

void TodayConversation::renderFull(SelectableAnswerText *full, const AIReplyStage &stage)
{
    // Without reply text an empty string is rendered, so a failure's message does not end up in
    // the answer. The 15 and 5 match content.typing in makeReply; change both together, or the
    // text shifts when the typed view gives way to the full one.
    full->render(safeMarkdown(stage.hasReplyText() ? stage.text() : QString(), {}), 15, 5, {});
}

void TodayConversation::updateHeight()
{
    // Setting the height below can send a resize to the content, which comes back here through
    // eventFilter; the flag stops that loop.
    if (m_updatingHeight)
        return;
    m_updatingHeight = true;
    const int width = std::max(m_area->viewport()->width(), 1);
    QLayout *column = m_content->layout();
    // Wrapped text makes the height depend on the width, so the column is asked for its height at
    // the viewport's present width; the plain hint serves only when no row depends on width.
    const int content = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                    : column->totalSizeHint().height();
    const int limit = int(std::lround(ConversationMaxHeight::limit(m_viewport.height())));
    // Below the limit the list takes its content's height; above it, it scrolls.
    m_area->setFixedHeight(std::min(content, limit));
    m_updatingHeight = false;
}

bool TodayConversation::eventFilter(QObject *watched, QEvent *event)
{
    // LayoutRequest arrives when a row changes its size needs, such as a growing answer; Resize
    // arrives when the width changes and the text wraps anew. The event is passed on either way.
    if (watched == m_content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        updateHeight();
    return QWidget::eventFilter(watched, event);
}

void TodayConversation::scrollToNewQuestion()
{
    // The turn count also changes when an answer joins or the list is emptied; the last turn's
    // role tells those apart from a new question.
    if (m_turns.isEmpty() || m_turns.constLast().role != ChatTurn::Role::user)
        return;
    m_follow.questionAdded();
    scrollTo(m_end, true, kEndMarker);
}

void TodayConversation::followReply()
{
    if (m_follow.userScrolledUp() || m_follow.following())
        return;
    if (m_turns.isEmpty() || m_turns.constLast().role != ChatTurn::Role::assistant)
        return;
    // Searching from the end finds the question being answered: for q1, a1, q2, a2 it is q2.
    const auto question = std::find_if(m_turns.crbegin(), m_turns.crend(),
                                       [](const ChatTurn &turn) { return turn.role == ChatTurn::Role::user; });
    if (question == m_turns.crend())
        return;
    // This must be the same text that the user row carries as its id, since m_views is keyed by
    // row id. If no view matches, scrollTo gets null and does nothing.
    const QString id = uuidText(question->id);
    scrollTo(m_views.value(id), false, id);
}

void TodayConversation::scrollTo(QWidget *target, bool atBottom, const QString &id)
{
    if (!target)
        return;
    // The target is recorded and announced at once, before the scroll itself has run.
    m_lastScrollTarget = id;
    Q_EMIT scrollRequested(id);
    // The rows just added are laid out by the events already queued; the scroll is measured after them.
    QMetaObject::invokeMethod(
        this,
        [this, row = QPointer<QWidget>(target), atBottom] {
            // The row can be deleted between the request and this call, for instance when the
            // conversation is reset; the QPointer is null then.
            if (!row)
                return;
            QScrollBar *bar = m_area->verticalScrollBar();
            const int top = row->mapTo(m_content, QPoint(0, 0)).y();
            // For the bottom edge, a marker at 900 with height 1 in a viewport of 400 gives 900 +
            // 1 - 400 = 501. The clamp below keeps the target in the bar's range, so a list that
            // fits stays at 0.
            const int wanted = atBottom ? top + row->height() - m_area->viewport()->height() : top;
            m_scroll->animate(double(bar->value()), double(std::clamp(wanted, bar->minimum(), bar->maximum())));
        },
        Qt::QueuedConnection);
}

} // namespace pelko
