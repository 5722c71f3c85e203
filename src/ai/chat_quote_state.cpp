#include "ai/chat_quote_state.h"

namespace pelko {

ChatQuoteState &ChatQuoteState::shared()
{
    static ChatQuoteState *state = new ChatQuoteState;
    return *state;
}

void ChatQuoteState::setQuote(Quote quote)
{
    quote.text = quote.text.trimmed().left(kMaxQuoteLength);
    if (quote.text.isEmpty() || m_quote == quote)
        return;
    m_quote = std::move(quote);
    Q_EMIT quoteChanged();
}

void ChatQuoteState::clearQuote(const QUuid &projectID)
{
    if (!m_quote || m_quote->projectID != projectID)
        return;
    m_quote.reset();
    Q_EMIT quoteChanged();
}

QStringList ChatQuoteState::quotedLines(const QString &text) const
{
    QStringList lines;
    if (!m_quote || !m_quote->rows.contains(text))
        return lines;
    for (const QString &line : m_quote->text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && text.contains(trimmed))
            lines.append(trimmed);
    }
    return lines;
}

} // namespace pelko
