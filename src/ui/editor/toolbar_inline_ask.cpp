/*
 * Runs a question as a coroutine and writes its outcome into the toolbar's model. Each ask or
 * cancel raises a generation counter, and a run whose remembered number is out of date drops its
 * result. Heights come from laying the text out in a temporary document.
 */
#include "ui/editor/toolbar_inline_ask.h"

#include "core/inline_markdown.h"
#include "ui/editor/format_toolbar_model.h"
#include "ui/kit/app_font.h"

#include <QTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <cmath>

namespace pelko {

ToolbarInlineAsk::ToolbarInlineAsk(NotesAsk notesAsk, QObject *parent)
    : QObject(parent)
    , m_notesAsk(std::move(notesAsk))
{
}

void ToolbarInlineAsk::ask(FormatToolbarModel &model, const NotesAskRequest &request)
{
    ++m_generation;
    model.setAsked(request.question);
    model.setAnswer(std::nullopt);
    model.setAnswerError(std::nullopt);
    model.setAnswerHeight(0);
    model.resizePanel();
    // The answer is measured for the bar as it was when the question went out.
    if (m_notesAsk)
        run(&model, request, m_generation, model.barWidth());
}

void ToolbarInlineAsk::cancel()
{
    // The request itself keeps running; only its result is ignored. An ask numbered 1 finds the
    // counter at 2 and stops.
    ++m_generation;
}

QCoro::Task<> ToolbarInlineAsk::run(QPointer<FormatToolbarModel> model, NotesAskRequest request, quint64 generation,
                                    qreal barWidth)
{
    const QPointer<ToolbarInlineAsk> self(this);
    // The callable is copied into the coroutine, so it outlives this object if that is deleted
    // during the wait.
    const NotesAsk notesAsk = m_notesAsk;
    const NotesAskResult result = co_await notesAsk(request);
    // The order matters: self comes first because m_generation belongs to an object that may be
    // gone.
    if (!self || !model || generation != m_generation || model->asked() != request.question)
        co_return; // a newer ask, a cancel or a clear came in between
    if (result.value) {
        model->setAnswerHeight(answerHeight(*result.value, barWidth));
        model->setAnswer(*result.value);
    } else {
        // The failure's text fills the answer area, measured like an answer so the panel fits it.
        model->setAnswerHeight(plainTextHeight(result.value.error(), barWidth));
        model->setAnswerError(result.value.error());
    }
    model->resizePanel();
}

qreal ToolbarInlineAsk::answerHeight(const QString &markdown, qreal barWidth)
{
    return plainTextHeight(parseInlineMarkdown(markdown).plainText(), barWidth);
}

qreal ToolbarInlineAsk::plainTextHeight(const QString &plain, qreal barWidth)
{
    QTextDocument text;
    text.setDocumentMargin(0);
    text.setDefaultFont(makeAppFont(false, 14.5, FontWeight::regular));
    text.setPlainText(plain);
    QTextCursor all(&text);
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(spacing);
    // The floor also keeps the width from going negative, and -1 would switch wrapping off in
    // QTextDocument. A bar of 400 gives 376, one of 30 gives 40.
    text.setTextWidth(std::max<qreal>(40, barWidth - 24));
    return std::ceil(text.size().height()) + 4;
}

} // namespace pelko
