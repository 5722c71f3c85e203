#pragma once
// The input at the bottom of a recording's chat: a field that grows from two to six lines and then scrolls, a
// round send button that is live while there is something to send and no question of this recording is being
// answered, and above them the passage quoted from this recording. The field is the draft: the page keeps it in
// step with its ChatDraft. Return and the button both hand the text on as it stands, spaces and all; deciding what
// counts as a question is the page's job. Text dropped on the box is added to the draft after one line break.
#include <QPlainTextEdit>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace pelko {

class AcceptsTextDrop;
class ChatSymbol;
class StyledButton;

// The growing field; Return without modifiers submits instead of breaking the line.
class ComposerField : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMinLines = 2;
    static constexpr int kMaxLines = 6;

    explicit ComposerField(QWidget *parent = nullptr);

    // Lines the text takes at the current width, wrapped lines counted.
    int contentLineCount() const;
    // Lines the field shows: the content's, between two and six.
    int visibleLineCount() const;
    qreal lineHeight() const;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
};

class ChatComposer : public QWidget
{
    Q_OBJECT
public:
    explicit ChatComposer(const QUuid &projectID, QWidget *parent = nullptr);

    QUuid projectID() const { return m_projectID; }
    QString text() const;
    // Leaves the field alone when it already holds `text`, so typing keeps its cursor.
    void setText(const QString &text);
    // A question about this recording is being answered.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    // The send button's state: not busy, and something besides white space to send.
    bool canSend() const;
    // Appends dropped text: after one line break when the draft has text, as the whole draft otherwise.
    void takeDroppedText(const QString &text);

    ComposerField *field() const { return m_field; }
    StyledButton *sendButton() const { return m_send; }
    QWidget *inputBox() const { return m_box; }
    // The quote chip; none while no quote of this recording is set.
    QWidget *quoteChip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The draft as it stands, untrimmed, from the send button or Return.
    void sendRequested(const QString &text);
    void textChanged(const QString &text);

private:
    void refreshSend();
    void refreshQuote();
    void retranslate();

    QUuid m_projectID;
    bool m_busy = false;
    QWidget *m_box;
    ComposerField *m_field;
    StyledButton *m_send;
    QPointer<QWidget> m_chip;
};

} // namespace pelko
