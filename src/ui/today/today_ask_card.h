#pragma once
// The pieces of the Today page's ask card: the card frame with its turning background and ring, the multi-line
// ask field, the round Send button and the glass row that holds them, and the Open chat / Close chat face.
#include "ui/homepage/ask_card_surfaces.h"
#include "ui/kit/adaptive_color.h"

#include <QTextEdit>
#include <QWidget>

namespace pelko {

// The card: its content on the turning background inside a rounded rectangle of 24, the ring drawn over it.
class AskCardFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 24;

    explicit AskCardFrame(QWidget *parent = nullptr);

    AskCardBackground *background() const { return m_background; }
    MacAIRing *ring() const { return m_ring; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AskCardBackground *m_background;
    MacAIRing *m_ring;
};

// The ask field: plain text at 15 points with 3 points between lines, one to four lines tall (then it scrolls).
// Return sends, and so does Ctrl+Return; Shift+Return starts a new line.
class AskField : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 4;
    static constexpr qreal kLineSpacing = 3;

    explicit AskField(QWidget *parent = nullptr);

    // The lines the text takes now, within 1...4.
    int shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void fitHeight();
    qreal lineHeight() const;
};

// The input row's glass capsule with the focus light laid over it.
class AskInputRow : public AskInputGlass
{
    Q_OBJECT
public:
    explicit AskInputRow(QWidget *parent = nullptr);

    MacAIFlow *flow() const { return m_flow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MacAIFlow *m_flow;
};

// The Send button's face: a white arrow on a circle, brand-coloured while a question can go out.
class SendFace : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 32;

    explicit SendFace(QWidget *parent = nullptr);
    bool ready() const { return m_ready; }
    void setReady(bool ready);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_ready = false;
};

// A symbol and a text in one colour, side by side: the Open chat / Close chat label.
class SymbolLabel : public QWidget
{
    Q_OBJECT
public:
    SymbolLabel(qreal size, AdaptiveColor color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setContent(const QString &text, const QString &symbol);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    AdaptiveColor m_color;
    QString m_text;
    QString m_symbol;
};

} // namespace pelko
