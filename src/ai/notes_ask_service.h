#pragma once
// Answers a short question about a passage the user selected in their own notes of a recording: the whole notes
// text is the background, the selection the subject. No earlier turns, no transcript, no follow-up; it shares the
// chat's route, local limits, error mapping and identity guard. Keeps no state. Main thread.
#include "ai/chat_message.h"
#include "ai/chat_service.h"
#include "ai/notes_ask.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace pelko {

class NotesAskService
{
public:
    static constexpr int kMaxTokens = 1200;
    static constexpr double kTemperature = 0.3;
    static constexpr double kRequestTimeout = 60;

    // The answer; a failure is the chat's error or the usage guard's limit.
    static QCoro::Task<ChatService::AskResult> ask(QString question, QString selection, QString notes, QString title);
    // The "system" message (the title and the notes as data) and the "user" message (the selection, the question
    // and the reply language).
    static QList<ChatMessage> buildMessages(const QString &question, const QString &selection, const QString &notes,
                                            const QString &title);
    // ask() in the form the notes editor's format toolbar takes: a failure as its user-facing text.
    static NotesAsk notesAsk();

private:
    NotesAskService() = delete;
};

} // namespace pelko
