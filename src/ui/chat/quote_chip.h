#pragma once
// The quote above the chat composer: a brand-coloured bar, the quoted passage on at most two lines (line feeds
// shown as spaces, the whole passage as the tooltip) and a button that removes the quote.
#include "ai/chat_quote_state.h"

#include <QWidget>
#include <functional>

namespace pelko {

class StyledButton;

class QuoteChip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2;

    QuoteChip(const ChatQuoteState::Quote &quote, std::function<void()> onClear, QWidget *parent = nullptr);

    const ChatQuoteState::Quote &quote() const { return m_quote; }
    // The passage as the chip shows it: on one run, line feeds turned into spaces.
    static QString shownText(const QString &text);
    // The lines the text takes at `width`, at most kMaxLines.
    int lineCount() const;
    StyledButton *removeButton() const { return m_remove; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    ChatQuoteState::Quote m_quote;
    QWidget *m_text;
    StyledButton *m_remove;
};

} // namespace pelko
