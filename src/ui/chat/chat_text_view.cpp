/*
 * Turns a text editor into a still, transparent label that reports the height it needs at a given
 * width. The text is set once in the constructor; applyStyle lays font, colour and line spacing
 * over all of it, and does so again when the colours or the italic setting change. For layout, the
 * height is measured on the live document and the unwrapped width on a separate one.
 */
#include "ui/chat/chat_text_view.h"

#include "ui/kit/appearance.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>

namespace pelko {

ChatTextView::ChatTextView(const QString &text, TextStyle style, const AdaptiveColor &color, qreal lineSpacing,
                           bool selectable, QWidget *parent)
    : QTextEdit(parent), m_text(text), m_style(style), m_color(color), m_lineSpacing(lineSpacing)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    if (!selectable)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // The measured sizes must hold the text alone; naturalWidth sets the same zero margin on its
    // probe, so both measurements agree.
    document()->setDocumentMargin(0);
    setPlainText(text);
    applyStyle();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &ChatTextView::applyStyle);
}

void ChatTextView::setItalic(bool italic)
{
    m_italic = italic;
    applyStyle();
}

void ChatTextView::applyStyle()
{
    QFont font = appFont(m_style.size, m_style.weight);
    font.setItalic(m_italic);
    setFont(font);
    document()->setDefaultFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, m_color.color());
    setPalette(palette);
    // The first call leaves an explicit font and colour on the characters, and these outrank the
    // palette and the default font. Each later call must therefore merge the new ones over the
    // whole text.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    // This height type adds to the line's own height: a spacing of 4 makes each line four pixels
    // taller, not four pixels high.
    block.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    QTextCharFormat chars;
    chars.setForeground(m_color.color());
    chars.setFont(font);
    cursor.mergeCharFormat(chars);
    updateGeometry();
}

qreal ChatTextView::naturalWidth() const
{
    // A document with no text width set does not wrap, so its ideal width is that of the longest
    // line. The live document keeps its layout.
    QTextDocument probe;
    probe.setDocumentMargin(0);
    probe.setDefaultFont(font());
    probe.setPlainText(m_text);
    return probe.idealWidth();
}

int ChatTextView::heightForWidth(int width) const
{
    QTextDocument *doc = document();
    const qreal saved = doc->textWidth();
    // A negative text width would turn wrapping off, hence the floor of 1. The previous width is
    // put back below, because this is the document on screen.
    doc->setTextWidth(std::max(1, width));
    const int height = int(std::ceil(doc->size().height()));
    doc->setTextWidth(saved);
    return height;
}

QSize ChatTextView::sizeHint() const
{
    const int width = int(std::ceil(naturalWidth()));
    return QSize(width, heightForWidth(width));
}

void ChatTextView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    document()->setTextWidth(viewport()->width());
}

void ChatTextView::wheelEvent(QWheelEvent *event)
{
    // An ignored event goes on to the parent widget; the base class would handle it as scrolling.
    event->ignore();
}

void ChatTextView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // The size hint is measured with the font, so the layout has to ask for it again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

} // namespace pelko
