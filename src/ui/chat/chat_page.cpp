/*
 * Shows one recording's chat as a scrolling list of rows above a composer, with a frosted header
 * on top. ChatPanelContent holds the conversation, and its signals bring the widgets back in step
 * through refreshRows and refreshEmptyState, while relayout handles geometry. The list layout
 * keeps a fixed order: the empty state if there is one, the message rows, the end marker, then a
 * stretch; insertions count from the front and rely on it. ChatPanelState, shared with code
 * outside the page, supplies the header's bottom edge and clear requests, and is told whether
 * there are messages.
 */
#include "ui/chat/chat_page.h"

#include "ai/chat_service.h"
#include "core/bilingual_text.h"
#include "core/stored_json.h"
#include "model/meeting_project.h"
#include "ui/chat/chat_composer.h"
#include "ui/chat/chat_follow_modifier.h"
#include "ui/chat/chat_follow_state.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_panel_content.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/chat_text_view.h"
#include "ui/chat/mac_reply_row.h"
#include "ui/chat/message_row.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/chain_drop.h"
#include "ui/kit/frosted_bars.h"
#include "ui/kit/header_frost.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/discard_widget.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace chat_page_detail {

// A suggested question: the question on a rounded panel fill, with the press bounce.
class SuggestionStyle : public PlainBounceStyle
{
public:
    // The button state is not read, so the fill itself is the same for a pressed or disabled
    // button.
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.fillPath(continuousRoundedRect(rect, 18), themePanelFill().color());
    }
};

constexpr qreal kSuggestionPaddingH = 14;
constexpr qreal kSuggestionPaddingV = 9;

} // namespace chat_page_detail

// The list, composer and bars have to exist before retranslateOn is called near the end, because
// it runs its callback at once and that builds the empty state into the list layout and measures
// the viewport.
ChatPage::ChatPage(MeetingProject *project, const QList<TranscriptSegment> &segments, bool isLive,
                   LibraryStore *context, QWidget *parent)
    : QWidget(parent)
    , m_content(new ChatPanelContent(project, segments, isLive, context, this))
    , m_follow(new ChatFollowState(this))
    , m_isLive(isLive)
    , m_scrollAnimation(new SpringAnimation(this))
{
    setObjectName(u"ChatPage"_s);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"chatList"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The suggested questions are sized to the list's width. A page made out of sight and shown at its width at
    // once gets its resize before the list has its own, so the list's resizes lay them out too.
    m_scroll->viewport()->installEventFilter(this);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setSpacing(kSpacing);
    // Rows are inserted in front of this marker; the stretch after it takes up spare height, so a
    // short conversation stays at the top.
    m_end = new QWidget;
    m_end->setObjectName(u"end"_s);
    m_end->setFixedHeight(1);
    m_listLayout->addWidget(m_end);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    // The panel's surface shows through the list; the scroll area would fill its page with the window colour.
    m_list->setAutoFillBackground(false);
    m_scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    new ChatFollowModifier(*m_follow, m_scroll);

    m_composer = new ChatComposer(project ? project->id() : QUuid());
    m_bars = new FrostedBars(m_scroll, nullptr, m_composer, this);
    m_headerFrost = new HeaderFrost(1, this);

    // The composer grows with its text, and the list's bottom margin has to follow the inset it
    // takes.
    connect(m_bars, &FrostedBars::insetsChanged, this, &ChatPage::relayout);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_scroll->verticalScrollBar()->setValue(int(value.toReal())); });

    // The composer is the draft's view; the draft lives with the page's logic.
    ChatDraft &draft = m_content->draft();
    // These two connections form a loop that ends by itself: ChatDraft::setText emits nothing for
    // an equal text, and the composer leaves a field alone that already holds it.
    connect(m_composer, &ChatComposer::textChanged, &draft, &ChatDraft::setText);
    connect(&draft, &ChatDraft::textChanged, m_composer, &ChatComposer::setText);
    connect(m_composer, &ChatComposer::sendRequested, m_content, &ChatPanelContent::sendQuestion);

    connect(m_content, &ChatPanelContent::conversationChanged, this, &ChatPage::conversationChanged);
    // Busy reaches the composer directly, and the suggestions and reply rows through refreshRows.
    connect(m_content, &ChatPanelContent::activityChanged, this, [this] {
        m_composer->setBusy(m_content->isBusy());
        refreshRows();
    });
    connect(m_content, &ChatPanelContent::dropTokenChanged, this, &ChatPage::refreshEmptyState);
    connect(m_content, &ChatPanelContent::hasMessagesChanged, this,
            [](bool has) { ChatPanelState::shared().setHasMessages(has); });
    ChatPanelState &state = ChatPanelState::shared();
    connect(&state, &ChatPanelState::clearRequestChanged, m_content, &ChatPanelContent::deleteAllHistory);
    connect(&state, &ChatPanelState::headerBottomChanged, this, &ChatPage::relayout);
    // The empty state's texts are fixed when it is built, so a language change discards it and
    // builds another. The pointer has to be cleared first, since refreshEmptyState keeps an empty
    // state it finds.
    retranslateOn(this, [this] {
        discardWidget(m_empty);
        m_empty = nullptr;
        refreshEmptyState();
    });
    // The connection above reports only later changes, so the present state is copied once.
    m_composer->setBusy(m_content->isBusy());
    relayout();
}

ChatPage::~ChatPage() = default;

void ChatPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come each time the page reappears; the content is started only on the first.
    if (m_shown)
        return;
    m_shown = true;
    m_content->show();
    ChatPanelState::shared().setHasMessages(m_content->hasMessages());
    // Turns already there are counted as seen. With a history of 6 turns, a change that still has
    // 6 scrolls nothing, while a question arriving as the seventh does.
    m_turnCount = m_content->conversation().turns.size();
    refreshRows();
}

void ChatPage::setProject(MeetingProject *project)
{
    m_content->setProject(project);
    ChatPanelState::shared().setHasMessages(m_content->hasMessages());
    m_turnCount = m_content->conversation().turns.size();
    refreshRows();
}

void ChatPage::setSegments(const QList<TranscriptSegment> &segments)
{
    m_content->setSegments(segments);
}

// The suggested questions depend on the live state, so the empty state is discarded and built
// again, after m_isLive has its new value.
void ChatPage::setLive(bool live)
{
    if (live == m_isLive)
        return;
    m_isLive = live;
    m_content->setLive(live);
    discardWidget(m_empty);
    m_empty = nullptr;
    refreshEmptyState();
}

void ChatPage::setOpenSettingsAction(std::function<void()> action)
{
    m_content->setOpenSettingsAction(std::move(action));
}

void ChatPage::setTopInset(double inset)
{
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    relayout();
}

// The lower of the two edges wins: an inset of 40 with a header bottom of 90 gives 90, and without
// a measured bottom the inset stands alone.
double ChatPage::headerHeight(double topInset, std::optional<double> headerBottom)
{
    return headerBottom ? std::max(topInset, *headerBottom) : topInset;
}

// The share of the header's height taken up by the top inset, at most 1: an inset of 40 in a
// header of 80 gives 0.5. A height of 1 or less skips the division, which also keeps zero out of
// the divisor.
double ChatPage::solidUntil(double topInset, double headerHeight)
{
    return headerHeight <= 1 ? std::min(1.0, topInset) : std::min(1.0, topInset / headerHeight);
}

// Either form of summary data is enough for the finished questions, but a live recording gets the
// in-progress ones even when it has a summary.
QStringList ChatPage::suggestions(const MeetingProject &project, bool isLive)
{
    const bool summarised = project.summaryData().has_value() || project.summaryDocData().has_value();
    return isLive || !summarised ? ChatService::inProgressSuggestions() : ChatService::finishedSuggestions();
}

// Finds the buttons by the object name refreshEmptyState gives them; without an empty state the
// list is empty.
QList<StyledButton *> ChatPage::suggestionButtons() const
{
    return m_empty ? m_empty->findChildren<StyledButton *>(u"suggestion"_s) : QList<StyledButton *>();
}

// With an inset of 40 and a header bottom of 90, the bars start at y 40, the frost covers 0 to 90,
// and the list gets 50 extra above its first row. Resizes, inset changes and header changes all
// come through here, so the values stay in step.
void ChatPage::relayout()
{
    const double header = headerHeight(m_topInset, ChatPanelState::shared().headerBottom());
    const int top = int(std::lround(m_topInset));
    m_bars->setGeometry(0, top, width(), std::max(0, height() - top));
    m_headerFrost->setGeometry(0, 0, width(), int(std::ceil(header)));
    m_headerFrost->setSolidUntil(solidUntil(m_topInset, header));
    // The frost overlaps the top strip of the bars, so it has to stay above them.
    m_headerFrost->raise();
    // The first message starts below the page header; the last can scroll clear of the composer.
    const int extraTop = int(std::lround(std::max(0.0, header - m_topInset)));
    m_listLayout->setContentsMargins(kSpacing, kSpacing + extraTop, kSpacing, kSpacing + m_bars->bottomInset());
    layoutSuggestions();
}

bool ChatPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutSuggestions();
    return QWidget::eventFilter(watched, event);
}

void ChatPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Can be called at any time: with turns it removes the empty state, with one already built it
// returns, and otherwise it builds one. A caller that needs new texts or questions must discard
// m_empty and clear it first.
void ChatPage::refreshEmptyState()
{
    const bool empty = m_content->conversation().turns.isEmpty();
    if (!empty) {
        discardWidget(m_empty);
        m_empty = nullptr;
        return;
    }
    if (m_empty)
        return;
    MeetingProject *project = m_content->project();
    const std::optional<QUuid> token = m_content->dropToken();
    m_empty = new QWidget;
    m_empty->setObjectName(u"emptyState"_s);
    auto *column = new QVBoxLayout(m_empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *intro = new ChatTextView(
        appLocalized(u"可以问关于这段录音的任何问题。回答只根据转录内容；录音里没提到的会直接说明，补充知识会单独标出。"_s),
        TextStyle{14, FontWeight::regular}, secondaryTextColor(), 3, false);
    intro->setObjectName(u"introduction"_s);
    column->addWidget(intro);
    auto *caution = new TextLabel(
        bilingualText(u"AI 可能出错，重要内容请对照原文"_s, u"AI can make mistakes. Check important details against the source"_s));
    caution->setObjectName(u"caution"_s);
    caution->setWordWrap(true);
    applyAppFont(caution, 12, FontWeight::regular);
    QPalette palette = caution->palette();
    palette.setColor(QPalette::WindowText, primaryTextColor().withOpacity(0.3).color());
    caution->setPalette(palette);
    column->addWidget(caution);
    new ChainDrop(intro, 0, token);
    new ChainDrop(caution, 0, token);

    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    // Without a project only the introduction and the caution appear.
    const QStringList questions = project ? suggestions(*project, m_isLive) : QStringList();
    for (qsizetype i = 0; i < questions.size(); ++i) {
        auto *button = new StyledButton(std::make_unique<chat_page_detail::SuggestionStyle>());
        button->setObjectName(u"suggestion"_s);
        // A question the keys reach as the pointer does: Tab goes to it, Space or Return asks it.
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(questions[i]);
        auto *label = new QWidget;
        auto *padding = new QVBoxLayout(label);
        padding->setContentsMargins(int(chat_page_detail::kSuggestionPaddingH), int(chat_page_detail::kSuggestionPaddingV),
                                    int(chat_page_detail::kSuggestionPaddingH), int(chat_page_detail::kSuggestionPaddingV));
        padding->addWidget(
            new ChatTextView(questions[i], TextStyle{14, FontWeight::regular}, primaryTextColor(), 0, false));
        button->setContent(label);
        // A button built while an answer is running starts disabled; refreshRows updates it when
        // that changes.
        button->setEnabled(!m_content->isBusy());
        // The question is captured by value, so a click sends the very text the button was built
        // with.
        connect(button, &QAbstractButton::clicked, m_content,
                [content = m_content, question = questions[i]] { content->sendQuestion(question); });
        list->addWidget(button, 0, Qt::AlignLeft);
        new ChainDrop(button, int(i) + 1, token);
    }
    column->addLayout(list);
    // Index 0 puts it ahead of the rows, and refreshRows counts on finding it there.
    m_listLayout->insertWidget(0, m_empty);
    layoutSuggestions();
}

void ChatPage::layoutSuggestions()
{
    namespace d = chat_page_detail;
    // The width left between the list's side margins; the maximum keeps a narrow or unsized
    // viewport from giving a negative one.
    const qreal room = std::max(0, m_scroll->viewport()->width() - 2 * kSpacing);
    for (StyledButton *button : suggestionButtons()) {
        auto *text = button->content()->findChild<ChatTextView *>();
        // A natural width of 200.3 becomes 202, and 28 of padding makes the button 230 wide; with
        // room for only 180 the text gets 152 and wraps. With room 0 the text width is -28, so
        // height is measured at 1 and the button ends up 0 wide.
        const qreal textWidth = std::min(std::ceil(text->naturalWidth()) + 1, room - 2 * d::kSuggestionPaddingH);
        const int height = text->heightForWidth(int(std::max<qreal>(1, textWidth)));
        button->setFixedSize(int(textWidth + 2 * d::kSuggestionPaddingH), int(height + 2 * d::kSuggestionPaddingV));
    }
}

// Matches widgets to the content's rows by id, so a row that persists keeps its widget while its
// answer grows. New ids get new widgets, vanished ones are discarded, and the layout is put in the
// content's order.
void ChatPage::refreshRows()
{
    const bool busy = m_content->isBusy();
    for (StyledButton *button : suggestionButtons())
        button->setEnabled(!busy);
    refreshEmptyState();

    QHash<QString, QWidget *> kept;
    QStringList order;
    for (const AIChatRow &row : m_content->rows()) {
        // Taking the widget out leaves in m_rows only those no row claimed, which are discarded
        // after the loop. An unknown id gives null, which fails the casts below and leads to a new
        // widget.
        QWidget *widget = m_rows.take(row.id);
        if (row.kind == AIChatRow::Kind::user) {
            if (!qobject_cast<MessageRow *>(widget)) {
                discardWidget(widget);
                widget = new MessageRow(*row.turn);
            }
        } else if (auto *reply = qobject_cast<MacReplyRow *>(widget)) {
            // An existing reply is updated in place and keeps the actions it was made with.
            reply->setReply(row.stage, row.turn, busy);
        } else {
            discardWidget(widget);
            MacReplyRow::Actions actions;
            const QPointer<ChatPanelContent> content = m_content;
            const QString id = row.id;
            // The reply is looked up by id when the action runs, because its turn may have been
            // replaced since the row was made. If the row is gone or has no turn, nothing happens.
            actions.retry = [this, id] {
                auto *reply = qobject_cast<MacReplyRow *>(m_rows.value(id));
                if (reply && reply->turn())
                    m_content->retry(*reply->turn());
            };
            actions.rate = [this, id](const QString &rating) {
                auto *reply = qobject_cast<MacReplyRow *>(m_rows.value(id));
                if (reply && reply->turn())
                    m_content->rate(*reply->turn(), rating);
            };
            actions.openSettings = [content] {
                if (content)
                    content->openSettings();
            };
            actions.openLink = [content](const QUrl &url) {
                if (content)
                    content->openLink(url);
            };
            // Read at each call, so a changed project or duration is seen; a missing project or a
            // duration of 0 gives no length.
            actions.recordingLength = [content]() -> std::optional<double> {
                const MeetingProject *project = content ? content->project() : nullptr;
                if (!project || project->durationSeconds() <= 0)
                    return std::nullopt;
                return project->durationSeconds();
            };
            widget = new MacReplyRow(row.stage, row.turn, busy, std::move(actions));
        }
        widget->setObjectName(row.id);
        kept.insert(row.id, widget);
        order << row.id;
    }
    for (QWidget *gone : std::as_const(m_rows))
        discardWidget(gone);
    m_rows = kept;
    m_order = order;
    // The empty state, when present, holds index 0, so rows start at 1. Inserting a widget the
    // layout already holds moves it, which puts kept and new rows in one order ahead of the end
    // marker.
    const int first = m_empty ? 1 : 0;
    for (qsizetype i = 0; i < order.size(); ++i)
        m_listLayout->insertWidget(first + int(i), m_rows.value(order[i]));
}

void ChatPage::conversationChanged()
{
    refreshRows();
    const QList<ChatTurn> &turns = m_content->conversation().turns;
    // An answer growing inside its turn leaves the count unchanged and stops here, after the rows
    // have been refreshed.
    if (turns.size() == m_turnCount)
        return;
    // Stored before the role is checked, so that deletions and added replies are counted too.
    m_turnCount = turns.size();
    // Only a new question moves the list; a growing answer is the follow behaviour's business.
    if (turns.isEmpty() || turns.last().role != ChatTurn::Role::user)
        return;
    // Following is switched off before the scroll starts, so neither the scroll nor the growing
    // answer drags the list to its end. The scroll finds its row only if the row's id is the
    // turn's id as text.
    m_follow->questionAdded();
    scrollToRow(uuidText(turns.last().id));
}

// Takes an id instead of a widget because the call is queued: a row discarded in the meantime is
// simply not found.
void ChatPage::scrollToRow(const QString &id)
{
    // Once the new row has its place.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            QWidget *target = m_rows.value(id);
            if (!target)
                return;
            // The row's position is read below, so pending layout work is carried out now instead
            // of in a later pass.
            m_list->layout()->activate();
            QCoreApplication::sendPostedEvents(m_list, QEvent::LayoutRequest);
            QScrollBar *bar = m_scroll->verticalScrollBar();
            // To just below the strip beside the page header, where the list's first row starts.
            const double header = headerHeight(m_topInset, ChatPanelState::shared().headerBottom());
            const int top = int(std::lround(std::max(0.0, header - m_topInset))) + kSpacing;
            // Not clamped here: the scroll bar keeps it in range while rows below still settle their height.
            const int value = std::max(target->y() - top, bar->minimum());
            m_scrollAnimation->setSpring(standardSpring());
            m_scrollAnimation->animate(qreal(bar->value()), qreal(value));
        },
        Qt::QueuedConnection);
}

} // namespace pelko
