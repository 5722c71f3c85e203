/*
 * Keeps the current conversation of one recording and puts the user's questions to ChatService. A
 * question is appended to m_conversation, saved into the project and handed to a detached
 * coroutine with its own copies, which writes the answer to the project and not to this object.
 * The answer gets back here through the project's change signal, on which refreshConversation()
 * reads the stored conversation again. The shared ChatActivity gives out a ticket per question,
 * which decides whether a late result still counts. The stored history is loaded by show() or
 * setProject(), not by the constructor.
 */
#include "ui/chat/chat_panel_content.h"

#include "ai/chat_ask_bus.h"
#include "ai/chat_quote_state.h"
#include "ai/chat_service.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/transcript_jump_bus.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

// Everything an ask needs, taken on the main thread before it leaves, so that its result goes to the project it
// was asked about whatever the page shows by then.
struct ChatPanelContent::Ask {
    QString question;
    // The turns before the question; the question itself travels separately.
    QList<ChatTurn> history;
    ChatService::Context context;
    std::optional<QString> quote;
    std::optional<double> quoteStart;
    // Where the transcript ended when the question was asked, which in a live recording may be
    // earlier than when the answer arrives.
    std::optional<double> transcriptEnd;
    // Project and store may be destroyed while the answer is awaited; these pointers are null
    // then.
    QPointer<MeetingProject> project;
    QPointer<LibraryStore> modelContext;
    QUuid conversationID;
    ChatActivity::Ticket ticket;
};

namespace chat_panel_content_detail {

// The new id is not in the project yet. saveConversation() adds the conversation when its first
// turn is saved, so merely opening the page stores nothing.
ChatConversation emptyConversation()
{
    return ChatConversation{QUuid::createUuid(), Clock::shared().now(), {}};
}

ChatTurn newTurn(ChatTurn::Role role, const QString &content)
{
    ChatTurn turn;
    turn.id = QUuid::createUuid();
    turn.role = role;
    turn.content = content;
    turn.createdAt = Clock::shared().now();
    return turn;
}

void saveStore(LibraryStore *store)
{
    // A failed save leaves the change in the record; the next save takes it along.
    if (store)
        (void)store->save();
}

// Conversations without turns do not count as history.
bool anyTurns(const QList<ChatConversation> &conversations)
{
    return std::any_of(conversations.cbegin(), conversations.cend(),
                       [](const ChatConversation &conversation) { return !conversation.turns.isEmpty(); });
}

} // namespace chat_panel_content_detail

ChatPanelContent::ChatPanelContent(MeetingProject *project, const QList<TranscriptSegment> &segments, bool isLive,
                                   LibraryStore *modelContext, QObject *parent)
    : QObject(parent)
    , m_segments(segments)
    , m_isLive(isLive)
    , m_modelContext(modelContext)
    , m_conversation(chat_panel_content_detail::emptyConversation())
    , m_draft(new ChatDraft(this))
{
    // The activity object serves all recordings, so news about another one is ignored.
    connect(&ChatActivity::shared(), &ChatActivity::changed, this, [this](const QUuid &recording) {
        if (recording == recordingID())
            Q_EMIT activityChanged();
    });
    connect(&ChatAskBus::shared(), &ChatAskBus::pendingChanged, this, &ChatPanelContent::takeAskRequest);
    connect(&ChatPanelState::shared(), &ChatPanelState::clearRequestChanged, this,
            &ChatPanelContent::deleteAllHistory);
    watch(project);
}

ChatPanelContent::~ChatPanelContent() = default;

QUuid ChatPanelContent::recordingID() const
{
    return m_project ? m_project->id() : QUuid();
}

void ChatPanelContent::watch(MeetingProject *project)
{
    // Without this, chat changes of the previous project would still refresh this object.
    disconnect(m_projectConnection);
    m_project = project;
    if (!project)
        return;
    m_projectConnection = connect(project, &StoredRecord::changed, this, [this](int property) {
        if (property != int(MeetingProject::Property::chatData))
            return;
        refreshConversation();
        updateHasMessages();
    });
}

void ChatPanelContent::setProject(MeetingProject *project)
{
    // watch() must come first, because the calls after it read m_project. activityChanged is sent
    // since the busy state belongs to the recording and may differ for the new one.
    if (project == m_project)
        return;
    watch(project);
    loadConversation();
    keepQuoteOnlyForRecording();
    updateHasMessages();
    Q_EMIT activityChanged();
}

void ChatPanelContent::show()
{
    // Loaded before a waiting request is taken: takeAskRequest() appends to m_conversation, and
    // with the initial empty one the question would begin a separate conversation.
    loadConversation();
    keepQuoteOnlyForRecording();
    takeAskRequest();
    updateHasMessages();
}

void ChatPanelContent::keepQuoteOnlyForRecording()
{
    // Another recording's quote goes at once, without the chip's leaving animation.
    ChatQuoteState::shared().keepOnlyFor(m_project ? std::optional<QUuid>(recordingID()) : std::nullopt);
}

bool ChatPanelContent::isBusy() const
{
    return m_project && ChatActivity::shared().isPending(recordingID());
}

QList<ChatTurn> ChatPanelContent::displayTurns() const
{
    QList<ChatTurn> turns = m_conversation.turns;
    // An arrived answer matters only while the question is still the last turn, that is, until the
    // stored conversation includes the answer.
    if (!m_project || turns.isEmpty() || turns.constLast().role != ChatTurn::Role::user)
        return turns;
    const std::optional<ChatTurn> arrived = ChatActivity::shared().arrived(recordingID());
    if (!arrived)
        return turns;
    // Guards against showing a turn twice. With turns Q1, A1, Q2 and A1 still held as the arrived
    // one, the last turn is a question, but A1 is already in the list.
    const bool known = std::any_of(turns.cbegin(), turns.cend(),
                                   [&](const ChatTurn &turn) { return turn.id == arrived->id; });
    if (!known)
        turns.append(*arrived);
    return turns;
}

QList<AIChatRow> ChatPanelContent::rows() const
{
    return AIChatRow::rows(displayTurns(), isBusy());
}

void ChatPanelContent::setConversation(const ChatConversation &conversation)
{
    // Saving a conversation set here makes the project report a change, and refreshConversation()
    // then comes back with an equal value. This check ends that round without a second signal.
    if (conversation == m_conversation)
        return;
    m_conversation = conversation;
    Q_EMIT conversationChanged();
}

void ChatPanelContent::loadConversation()
{
    const QList<ChatConversation> stored = m_project ? m_project->conversations() : QList<ChatConversation>();
    // The last stored conversation is the current one.
    setConversation(stored.isEmpty() ? chat_panel_content_detail::emptyConversation() : stored.constLast());
}

void ChatPanelContent::refreshConversation()
{
    if (!m_project)
        return;
    const QList<ChatConversation> stored = m_project->conversations();
    // Searched by id, so that a conversation on screen is not swapped for another when the
    // project's list changes.
    for (const ChatConversation &conversation : stored) {
        if (conversation.id == m_conversation.id) {
            setConversation(conversation);
            return;
        }
    }
    // An empty conversation gives way to the last stored one. This is how undoing a deletion
    // brings the old turns back on screen.
    if (m_conversation.turns.isEmpty() && !stored.isEmpty())
        setConversation(stored.constLast());
}

void ChatPanelContent::updateHasMessages()
{
    const bool has = m_project && chat_panel_content_detail::anyTurns(m_project->conversations());
    // Written even when m_hasMessages is unchanged, because the state is shared and may hold the
    // value of another recording.
    ChatPanelState::shared().setHasMessages(has);
    if (has == m_hasMessages)
        return;
    m_hasMessages = has;
    Q_EMIT hasMessagesChanged(has);
}

void ChatPanelContent::saveContext()
{
    chat_panel_content_detail::saveStore(m_modelContext);
}

void ChatPanelContent::saveConversation()
{
    if (!m_project)
        return;
    // Starts from the project's present list, so other conversations are kept. A conversation not
    // stored yet goes to the end, where loadConversation() looks for it.
    QList<ChatConversation> stored = m_project->conversations();
    const auto same = std::find_if(stored.begin(), stored.end(),
                                   [&](const ChatConversation &c) { return c.id == m_conversation.id; });
    if (same != stored.end())
        *same = m_conversation;
    else
        stored.append(m_conversation);
    m_project->setConversations(stored);
    saveContext();
}

void ChatPanelContent::sendQuestion(const QString &text)
{
    const QString question = text.trimmed();
    // Returns before the draft is cleared, so a question refused while another is pending stays in
    // the composer.
    if (question.isEmpty() || isBusy() || !m_project)
        return;
    m_draft->setText(QString());
    // Taken before the new turn is appended; otherwise the question would reach the service twice,
    // in the history and as the question.
    const QList<ChatTurn> history = m_conversation.turns;

    ChatQuoteState &quotes = ChatQuoteState::shared();
    std::optional<ChatQuoteState::Quote> quote = quotes.quote();
    // Another recording's quote is neither sent nor cleared here.
    if (quote && quote->projectID != recordingID())
        quote.reset();

    ChatTurn turn = chat_panel_content_detail::newTurn(ChatTurn::Role::user, question);
    if (quote) {
        turn.quote = quote->text;
        turn.quoteStart = quote->start;
    }
    // Changed as a copy, because setConversation() compares it with m_conversation to decide
    // whether to signal.
    ChatConversation conversation = m_conversation;
    conversation.turns.append(turn);
    setConversation(conversation);
    saveConversation();
    if (quote)
        quotes.clearQuote(quote->projectID);

    // Comes after the save, so the conversation id recorded for the answer is already in the
    // project.
    ask(question, history, turn.quote, turn.quoteStart);
}

void ChatPanelContent::takeAskRequest()
{
    // Checked before take(), so a request that comes while an answer is pending is left on the
    // bus.
    if (!m_project || isBusy())
        return;
    // Only a request made for this recording is taken; another recording's stays for that recording's page.
    const std::optional<ChatAskBus::Request> request = ChatAskBus::shared().take(recordingID());
    if (!request)
        return;

    const QList<ChatTurn> history = m_conversation.turns;
    ChatTurn turn = chat_panel_content_detail::newTurn(ChatTurn::Role::user, request->question);
    // The stored turn keeps at most kStoredQuoteLength characters of the quote, while the call to
    // ask() below passes it in full.
    if (request->quote)
        turn.quote = ChatService::characterPrefix(*request->quote, kStoredQuoteLength);
    turn.quoteStart = request->quoteStart;
    ChatConversation conversation = m_conversation;
    conversation.turns.append(turn);
    setConversation(conversation);
    saveConversation();

    ask(request->question, history, request->quote, request->quoteStart);
}

void ChatPanelContent::retry(const ChatTurn &failed)
{
    if (isBusy())
        return;
    const QList<ChatTurn> &turns = m_conversation.turns;
    const qsizetype at = std::find_if(turns.cbegin(), turns.cend(),
                                      [&](const ChatTurn &turn) { return turn.id == failed.id; })
                         - turns.cbegin();
    // The failed turn must exist and directly follow a question. The test for 0 has to precede
    // at(at - 1).
    if (at == turns.size() || at == 0 || turns.at(at - 1).role != ChatTurn::Role::user)
        return;
    // Question and history are copied, since turns refers into m_conversation, which is replaced
    // below. For Q1, A1, Q2, E2 with E2 failed, at is 3: the question is Q2 and the history Q1,
    // A1.
    const ChatTurn question = turns.at(at - 1);
    const QList<ChatTurn> history = turns.mid(0, at - 1);

    ChatConversation conversation = m_conversation;
    conversation.turns.removeAt(at);
    setConversation(conversation);
    saveConversation();

    // The quote comes from the stored turn, so for a request from the ask bus it is the shortened
    // one.
    ask(question.content, history, question.quote, question.quote ? question.quoteStart : std::nullopt);
}

void ChatPanelContent::rate(const ChatTurn &answer, const std::optional<QString> &rating)
{
    ChatConversation conversation = m_conversation;
    for (ChatTurn &turn : conversation.turns) {
        if (turn.id != answer.id)
            continue;
        // Giving the same rating again removes it; a different one replaces it. An answer not in
        // the conversation changes and saves nothing.
        turn.rating = turn.rating && turn.rating == rating ? std::nullopt : rating;
        setConversation(conversation);
        saveConversation();
        return;
    }
}

void ChatPanelContent::deleteAllHistory()
{
    if (!m_project)
        return;
    const QList<ChatConversation> setAside = m_project->conversations();
    // With no turns to delete there is no toast and no drop animation.
    if (!chat_panel_content_detail::anyTurns(setAside))
        return;

    // A question still in flight is not cancelled; its ticket is stale from here on, so its late result is not
    // stored as a conversation of its own and cannot end a newer question's busy state.
    ChatActivity::shared().forget(recordingID());
    m_project->setConversations({});

    // Set before the conversation is emptied, so whoever reacts to conversationChanged already
    // finds the token. It is cleared again after kDropTokenMs, with a signal at both ends.
    m_dropToken = QUuid::createUuid();
    Q_EMIT dropTokenChanged();
    m_dropTokenReset = Clock::shared().callAfter(Milliseconds(kDropTokenMs), this, [this] {
        m_dropToken.reset();
        Q_EMIT dropTokenChanged();
    });
    // The fresh id makes a question asked after the deletion a conversation of its own, which an
    // undo can keep beside the old ones.
    setConversation(chat_panel_content_detail::emptyConversation());

    saveContext();
    updateHasMessages();

    // The toast may outlast this object, so its action captures these pointers and the old list,
    // but not this.
    QPointer<MeetingProject> project = m_project;
    QPointer<LibraryStore> store = m_modelContext;
    SnackbarCenter::shared().show(
        appLocalized(u"已删除全部聊天记录"),
        [project, store, setAside] {
            if (!project)
                return;
            // A question asked since the deletion stays, after the conversations that come back.
            QList<ChatConversation> restored = setAside;
            // With A and B deleted and C begun since, the list becomes A, B, C, and C as the last
            // one remains current.
            restored.append(project->conversations());
            project->setConversations(restored);
            chat_panel_content_detail::saveStore(store);
        },
        kToastSeconds);
}

void ChatPanelContent::openSettings()
{
    if (m_openSettingsAction)
        m_openSettingsAction();
}

bool ChatPanelContent::openLink(const QUrl &url)
{
    return m_project && TranscriptJumpBus::shared().openTimeLink(url, recordingID());
}

void ChatPanelContent::ask(const QString &question, const QList<ChatTurn> &history,
                           const std::optional<QString> &quote, std::optional<double> quoteStart)
{
    // Needs a project, which is dereferenced here without a test.
    MeetingProject &project = *m_project;
    const std::optional<MeetingSummary> summary = project.summary();
    Ask ask;
    ask.question = question;
    ask.history = history;
    ask.quote = quote;
    ask.quoteStart = quoteStart;
    ask.context.title = project.displayTitle();
    // Segments and live flag are those of this moment; later changes do not reach a question
    // already on its way.
    ask.context.segments = m_segments;
    ask.context.isLive = m_isLive;
    if (summary)
        ask.context.summaryOverview = summary->overview;
    ask.context.summaryNotes = ChatService::summaryNotes(summary ? &*summary : nullptr);
    // One key per recording, the same for all its questions.
    ask.context.cacheKey = u"pelko-chat-"_s + uuidText(project.id());
    ask.transcriptEnd = ChatService::transcriptEnd(m_segments);
    ask.project = &project;
    ask.modelContext = m_modelContext;
    ask.conversationID = m_conversation.id;
    // From here on the recording counts as busy until finish() is called with this ticket or its
    // history is forgotten.
    ask.ticket = ChatActivity::shared().begin(project.id());
    runDetached(askAndStore(std::move(ask)));
}

// Takes the ask by value, so it lives in the coroutine and the references passed to ChatService
// stay valid across the wait. No member of the object that asked is used, so the page may be gone
// by the time the answer comes.
QCoro::Task<> ChatPanelContent::askAndStore(Ask ask)
{
    const ChatService::AskResult result
        = co_await ChatService::ask(ask.question, ask.history, ask.context, ask.quote, ask.quoteStart);

    ChatActivity &activity = ChatActivity::shared();
    // The history was deleted while the question was out: the result belongs to nothing the user kept.
    if (!activity.isCurrent(ask.ticket))
        co_return;

    ChatTurn turn = chat_panel_content_detail::newTurn(ChatTurn::Role::assistant, QString());
    if (result.value) {
        turn.content = *result.value;
        turn.transcriptEnd = ask.transcriptEnd;
    } else {
        // A failure is stored as a turn too, with empty content and an error text; retry() later
        // removes it.
        turn.error = result.value.error().description();
    }

    MeetingProject *project = ask.project;
    // A project destroyed, detached from its store or removed from it gets no answer. The ticket
    // is still finished, without a turn, so the busy state ends.
    if (!project || !project->context() || (ask.modelContext && ask.modelContext->isRemoved(*project))) {
        activity.finish(ask.ticket, std::nullopt);
        co_return;
    }

    // Read again after the wait, because turns may have been rated or added meanwhile and an older
    // copy would undo that.
    QList<ChatConversation> stored = project->conversations();
    const auto owner = std::find_if(stored.begin(), stored.end(),
                                    [&](const ChatConversation &c) { return c.id == ask.conversationID; });
    if (owner != stored.end()) {
        owner->turns.append(turn);
    } else {
        // If the conversation is no longer stored, the answer is kept in a new one instead of
        // being lost.
        ChatConversation alone = chat_panel_content_detail::emptyConversation();
        alone.turns.append(turn);
        stored.append(alone);
    }
    // Finished before storing: displayTurns() can add the arrived turn until the project has it,
    // and the refresh caused by setConversations() already finds the recording idle.
    activity.finish(ask.ticket, turn);
    project->setConversations(stored);
    chat_panel_content_detail::saveStore(ask.modelContext);
}

} // namespace pelko
