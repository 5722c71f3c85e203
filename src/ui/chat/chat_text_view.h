#pragma once
// Plain text of a chat row shown exactly as written: no markup is read from it, it wraps at word boundaries and,
// where a word is longer than the line (a pasted link, a server's error dump), anywhere, so no text can make a
// row wider than the list. Selectable when asked; it never scrolls and passes the wheel on to the list.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QTextEdit>

namespace pelko {

class ChatTextView : public QTextEdit
{
    Q_OBJECT
public:
    ChatTextView(const QString &text, TextStyle style, const AdaptiveColor &color, qreal lineSpacing,
                 bool selectable, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setItalic(bool italic);
    // The width of the longest line without wrapping.
    qreal naturalWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    QString m_text;
    TextStyle m_style;
    AdaptiveColor m_color;
    qreal m_lineSpacing;
    bool m_italic = false;
};

} // namespace pelko
