#pragma once
// The chat page of the side panel: one conversation with the AI about one recording, the last one stored in the
// recording's project. This is the page's logic, apart from its widgets: where the conversation comes from, how a
// question is sent and its answer or failure stored (also after the page has gone), retry, rating, questions
// from the ask bus, deleting the whole history with undo, and what a link in an answer does.
//
// Nothing the user asked is lost: a question is stored before it leaves, and what comes back is stored with it
// into the project it was asked about, whatever became of the page meanwhile.
#include "ai/chat_activity.h"
#include "model/chat_conversation.h"
#include "model/transcript_segment.h"
#include "ui/chat/ai_reply_rows.h"
#include "ui/chat/chat_draft.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;
class ScheduledCall;

class ChatPanelContent : public QObject
{
    Q_OBJECT
public:
    // How long the empty state that replaces deleted messages keeps its drop-in token.
    static constexpr int kDropTokenMs = 1500;
    // The deletion toast stays this long.
    static constexpr double kToastSeconds = 6;
    // An ask-bus quote is stored on the question cut to this many characters; the model gets all of it.
    static constexpr qsizetype kStoredQuoteLength = 4000;

    // `modelContext` is the store that holds `project`, saved after every change; may be null for a project in
    // no store (then nothing is saved).
    ChatPanelContent(MeetingProject *project, const QList<TranscriptSegment> &segments, bool isLive,
                     LibraryStore *modelContext, QObject *parent = nullptr);
    ~ChatPanelContent() override;

    MeetingProject *project() const { return m_project; }
    // The recording changed under the living page.
    void setProject(MeetingProject *project);
    const QList<TranscriptSegment> &segments() const { return m_segments; }
    void setSegments(const QList<TranscriptSegment> &segments) { m_segments = segments; }
    bool isLive() const { return m_isLive; }
    void setLive(bool live) { m_isLive = live; }
    // The settings action of a failed answer; the app hands in its router's way there.
    void setOpenSettingsAction(std::function<void()> action) { m_openSettingsAction = std::move(action); }

    const ChatConversation &conversation() const { return m_conversation; }
    ChatDraft &draft() { return *m_draft; }
    // Set by a deletion so that the empty state drops in; gone again kDropTokenMs later.
    const std::optional<QUuid> &dropToken() const { return m_dropToken; }
    // A question of this recording is in flight; every way of asking does nothing meanwhile.
    bool isBusy() const;
    // Any stored conversation of the recording has a turn (the delete button's state).
    bool hasMessages() const { return m_hasMessages; }
    // The conversation, plus an answer that arrived before the page's copy caught up.
    QList<ChatTurn> displayTurns() const;
    // The list rows of displayTurns, with a waiting reply row while busy.
    QList<AIChatRow> rows() const;

    // The page comes on screen: the stored conversation, the quote kept only for this recording, a pending
    // ask-bus question, the delete button's state.
    void show();

    void loadConversation();
    void refreshConversation();
    void updateHasMessages();
    void sendQuestion(const QString &text);
    void takeAskRequest();
    void retry(const ChatTurn &failed);
    // The same rating again removes it; none clears it.
    void rate(const ChatTurn &answer, const std::optional<QString> &rating);
    void deleteAllHistory();
    void openSettings();
    // Whether the link was handled: only "pelko-time:" links with a number of seconds, which ask the transcript
    // to show that moment. Nothing else is ever opened.
    bool openLink(const QUrl &url);

Q_SIGNALS:
    void conversationChanged();
    // isBusy or the arrived answer changed: displayTurns and rows may differ.
    void activityChanged();
    void dropTokenChanged();
    void hasMessagesChanged(bool hasMessages);

private:
    struct Ask;
    static QCoro::Task<> askAndStore(Ask ask);

    void ask(const QString &question, const QList<ChatTurn> &history, const std::optional<QString> &quote,
             std::optional<double> quoteStart);
    void watch(MeetingProject *project);
    void setConversation(const ChatConversation &conversation);
    // Writes the page's conversation into the stored list and saves.
    void saveConversation();
    void saveContext();
    void keepQuoteOnlyForRecording();
    QUuid recordingID() const;

    QPointer<MeetingProject> m_project;
    QList<TranscriptSegment> m_segments;
    bool m_isLive = false;
    QPointer<LibraryStore> m_modelContext;
    std::function<void()> m_openSettingsAction;
    ChatConversation m_conversation;
    ChatDraft *m_draft;
    std::optional<QUuid> m_dropToken;
    std::unique_ptr<ScheduledCall> m_dropTokenReset;
    bool m_hasMessages = false;
    QMetaObject::Connection m_projectConnection;
};

} // namespace pelko
