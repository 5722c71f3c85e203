/*
 * Holds the current chat quote and funnels each change through assign, which stores the new value
 * and announces it. Setting trims, cuts and compares before storing; the removal paths first check
 * that there is a quote and, apart from clear, whose recording it belongs to. Readers get the
 * quote by recording, or the parts of it to find in a given line.
 */
#include "ai/chat_quote_state.h"

#include <QTextBoundaryFinder>

namespace pelko {

ChatQuoteState &ChatQuoteState::shared()
{
    static ChatQuoteState *state = new ChatQuoteState;
    return *state;
}

QString ChatQuoteState::leftCharacters(const QString &text, qsizetype count)
{
    // A character takes at least one UTF-16 unit, so a text with no more units than `count` fits
    // whole.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    while (characters < count && finder.toNextBoundary() >= 0)
        ++characters;
    // Running past the end leaves position() at -1, which means the text had fewer characters than
    // `count`.
    return finder.position() < 0 ? text : text.left(finder.position());
}

void ChatQuoteState::assign(std::optional<Quote> quote, Transition transition)
{
    m_quote = std::move(quote);
    m_transition = transition;
    // Emitted last, so a slot already reads the new quote together with its transition.
    Q_EMIT quoteChanged();
}

void ChatQuoteState::setQuote(Quote quote)
{
    quote.text = leftCharacters(quote.text.trimmed(), kMaxQuoteLength);
    // Compared after trimming, so reselecting the same passage with extra blanks emits nothing.
    if (quote.text.isEmpty() || m_quote == quote)
        return;
    assign(std::move(quote), Transition::soft);
}

void ChatQuoteState::clear()
{
    if (m_quote)
        assign(std::nullopt, Transition::stiff);
}

void ChatQuoteState::clearQuote(const std::optional<QUuid> &projectID)
{
    if (m_quote && projectID && m_quote->projectID == *projectID)
        clear();
}

void ChatQuoteState::keepOnlyFor(const std::optional<QUuid> &projectID)
{
    if (m_quote && (!projectID || m_quote->projectID != *projectID))
        assign(std::nullopt, Transition::none);
}

void ChatQuoteState::offerEditorSelection(const QUuid &projectID, const QString &selectedText)
{
    if (selectedText.isEmpty())
        clearQuote(projectID);
    else
        setQuote({projectID, selectedText, std::nullopt, {}});
}

std::optional<ChatQuoteState::Quote> ChatQuoteState::quoteFor(const QUuid &projectID) const
{
    if (m_quote && m_quote->projectID == projectID)
        return m_quote;
    return std::nullopt;
}

QStringList ChatQuoteState::quotedFragments(const QString &lineText) const
{
    QStringList fragments;
    if (!m_quote || !m_quote->rows.contains(lineText))
        return fragments;
    for (const QString &piece : m_quote->text.split(u'\n')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty() && lineText.contains(trimmed))
            fragments.append(trimmed);
    }
    return fragments;
}

} // namespace pelko
