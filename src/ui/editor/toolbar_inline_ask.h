#pragma once
// The inline ask of a notes editor's toolbar: one question at a time through the chat service's notes ask, its
// answer (or failure text) written into the toolbar's model. A newer ask, a cancel or a cleared model makes the
// pending answer be thrown away when it arrives.
#include "ai/notes_ask.h"

#include <QObject>
#include <QPointer>

namespace pelko {

class FormatToolbarModel;

class ToolbarInlineAsk : public QObject
{
    Q_OBJECT
public:
    explicit ToolbarInlineAsk(NotesAsk notesAsk, QObject *parent = nullptr);

    // Cancels an earlier ask, shows the waiting state, re-fits the panel and asks.
    void ask(FormatToolbarModel &model, const NotesAskRequest &request);
    void cancel();

    // The height the answer needs at the Ask AI panel's inner width (the bar's less 24, at least 40): 14.5-point
    // system text with 3 points between lines, rounded up, plus 4.
    static qreal answerHeight(const QString &markdown, qreal barWidth);
    // The same for a text shown as it is (a failure's text).
    static qreal plainTextHeight(const QString &text, qreal barWidth);

private:
    QCoro::Task<> run(QPointer<FormatToolbarModel> model, NotesAskRequest request, quint64 generation, qreal barWidth);

    NotesAsk m_notesAsk;
    quint64 m_generation = 0;
};

} // namespace pelko
