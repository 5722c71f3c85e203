#pragma once
// A question in the chat list: a bubble at the trailing side, never closer than 40 points to the leading edge,
// with a copy button under it. A question asked about a quoted passage spans the row and keeps the passage
// folded behind a disclosure button; every new row starts folded.
#include "model/chat_turn.h"

#include <QWidget>

namespace pelko {

class ChatSymbol;
class ChatTextView;
class CopyButton;
class SpringAnimation;
class StyledButton;

class MessageRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kLeadingGap = 40;
    static constexpr qreal kCornerRadius = 18;

    explicit MessageRow(const ChatTurn &turn, QWidget *parent = nullptr);

    const ChatTurn &turn() const { return m_turn; }
    // A quote that is present and not empty.
    static bool isQuoting(const ChatTurn &turn);
    // What the copy button copies: the question, and for a quoting one an empty line and the passage after "> ".
    static QString copyText(const ChatTurn &turn);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    CopyButton *copyButton() const { return m_copy; }
    // None on a question without a quote.
    StyledButton *disclosureButton() const { return m_disclosure; }
    QWidget *bubble() const { return m_bubble; }
    QWidget *passage() const { return m_passage; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Geometry {
        QRectF bubble;
        QRectF question;
        QRectF disclosure;
        QRectF passage;
        QRectF copy;
        qreal height = 0;
    };
    Geometry geometryFor(qreal width) const;
    void relayout();
    void retranslate();

    ChatTurn m_turn;
    bool m_expanded = false;
    QWidget *m_bubble;
    ChatTextView *m_question;
    StyledButton *m_disclosure = nullptr;
    ChatSymbol *m_chevron = nullptr;
    SpringAnimation *m_turn180 = nullptr;
    QWidget *m_passage = nullptr;
    ChatTextView *m_passageText = nullptr;
    CopyButton *m_copy;
};

} // namespace pelko
