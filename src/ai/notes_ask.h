#pragma once
// The notes ask of the chat service: a question about a passage of a notes document, answered in Markdown. The
// answer comes back as text, a failure as its user-facing text.
#include "core/async_result.h"

#include <QString>
#include <QCoroTask>
#include <functional>

namespace pelko {

struct NotesAskRequest {
    QString question;
    QString quote;      // the selected text
    QString notesText;  // the whole notes document
    QString notesTitle;
};

using NotesAskResult = AsyncResult<QString, QString>;
using NotesAsk = std::function<QCoro::Task<NotesAskResult>(NotesAskRequest)>;

} // namespace pelko
