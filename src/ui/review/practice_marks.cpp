/*
 * Turns a grade into a text document with numbered marks, cross-fades it over the plain answer,
 * and joins the marks to their note cards with curves. The graded text finds its marks from the
 * finished layout while painting and hands their centres to a badge sink, which passes them on
 * after the paint. The connector canvas works from the centres, card frames and hover given to it,
 * and paints nothing for a mark without a card. Marks are numbered from 1 in the document and on
 * the dots, but keyed from 0 in the published points and the canvas.
 */
#include "ui/review/practice_marks.h"

#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/practice_style.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace pelko {

namespace practice_marks_detail {

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the alpha the colour already has, so a half-transparent colour at 0.5 ends at 0.25.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

void layOut(QTextDocument &document, qreal width)
{
    // Setting the width lays the document out again, so an unchanged width is skipped; otherwise
    // each frame of a fade would pay for a full layout.
    if (document.textWidth() != width)
        document.setTextWidth(width);
}

std::unique_ptr<QTextDocument> plainDocument(const QString &text, const QFont &font)
{
    auto document = std::make_unique<QTextDocument>();
    // Qt's own document margin is 4. At 0 the widget's inset alone places the text, and mark
    // positions need no further offset.
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    document->setPlainText(text);
    return document;
}

} // namespace practice_marks_detail

// Keeps the order of the segments and skips wrong ones without a note. practiceGradedDocument
// counts by the same condition, so entry i belongs to mark i + 1; change both together.
QStringList practiceNotes(const PracticeGrade &grade)
{
    QStringList notes;
    for (const PracticeGrade::Segment &segment : grade.segments) {
        if (segment.mark == QLatin1String("wrong") && segment.note)
            notes.append(*segment.note);
    }
    return notes;
}

std::unique_ptr<QTextDocument> practiceGradedDocument(const PracticeGrade &grade, const QFont &font, bool numbered)
{
    using practice_marks_detail::withAlpha;
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    QTextCursor cursor(document.get());
    int number = 0;
    for (const PracticeGrade::Segment &segment : grade.segments) {
        QTextCharFormat format;
        format.setFont(font);
        if (segment.mark == QLatin1String("correct")) {
            const QColor green = practiceCorrectGreen().color();
            format.setForeground(green);
            format.setBackground(withAlpha(green, 0.13));
        } else if (segment.mark == QLatin1String("wrong")) {
            const QColor red = practiceWrongRed().color();
            format.setForeground(red);
            format.setBackground(withAlpha(red, 0.09));
            format.setFontStrikeOut(true);
            // The number travels as a property of the character format, where practiceMarkRects
            // reads it back. It also keeps two adjacent noted spans apart: with equal formats Qt
            // would merge them into one fragment. Wrong spans without a note are struck out but
            // use up no number.
            if (numbered && segment.note)
                format.setProperty(kPracticeWrongMark, ++number);
        } else {
            format.setForeground(primaryTextColor().color());
        }
        // insertText takes the span as plain text: a model's "<b>" stays "<b>".
        cursor.insertText(segment.text, format);
    }
    return document;
}

// Maps each mark number to a rectangle in document coordinates, before any widget inset. The
// document must already have its final text width, since the line breaks decide where a mark lies.
QMap<int, QRectF> practiceMarkRects(QTextDocument &document)
{
    QMap<int, QRectF> rects;
    // Asking for the size finishes the document's lazy layout.
    document.documentLayout()->documentSize();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const QPointF origin = layout->position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // An absent property reads as 0, which is why numbering starts at 1.
            const int number = fragment.charFormat().intProperty(kPracticeWrongMark);
            if (number <= 0)
                continue;
            // Fragment positions count from the start of the document, line positions from the
            // start of the block, so the block's position is taken off before comparing.
            const int start = fragment.position() - block.position();
            const int end = start + fragment.length();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineStart = line.textStart();
                const int lineEnd = lineStart + line.textLength();
                if (lineEnd <= start || lineStart >= end)
                    continue;
                // In right-to-left text the later cursor position lies further left, so the
                // rectangle below takes the smaller x and the absolute width.
                const qreal x1 = line.cursorToX(std::max(start, lineStart));
                const qreal x2 = line.cursorToX(std::min(end, lineEnd));
                // Later pieces replace earlier ones: a span broken over lines is marked at its last piece.
                rects[number] = QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                                       line.ascent() + line.descent());
            }
        }
    }
    return rects;
}

// Puts the dot just past the upper right corner: a rectangle with right edge 100 and top 20 gives
// (104, 21).
QPointF practiceMarkCentre(const QRectF &rect)
{
    return QPointF(rect.right() + 4, rect.top() + 1);
}

void paintPracticeDot(QPainter &painter, const QPointF &centre, int number, const QColor &accent)
{
    // Font, pen and brush are restored afterwards. The painter's opacity is left alone, so a dot
    // fades with the text it belongs to.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    const qreal radius = kPracticeDotSize / 2;
    painter.drawEllipse(centre, radius, radius);
    QFont font = painter.font();
    font.setPointSizeF(10.5);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF box(centre.x() - radius, centre.y() - radius, kPracticeDotSize, kPracticeDotSize);
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
    painter.restore();
}

void PracticeBadgeSink::publish(const PracticeMarkPoints &points)
{
    if (points == m_points)
        return;
    // Stored before the call is queued, so further paints with the same points queue nothing.
    // Without this a receiver that repaints the view would start an endless round of paints.
    m_points = points;
    // Later, not now: the view is painting. The sink as context drops the call when it is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, points] {
            if (m_onChange)
                m_onChange(points);
        },
        Qt::QueuedConnection);
}

PracticeGradedText::PracticeGradedText(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Creates the plain document, which measuring and painting use without a null check.
    rebuild();
}

PracticeGradedText::~PracticeGradedText() = default;

void PracticeGradedText::setPlainAnswer(const QString &text)
{
    if (text == m_plainText)
        return;
    m_plainText = text;
    rebuild();
}

void PracticeGradedText::setGrade(const std::optional<PracticeGrade> &grade)
{
    if (grade == m_grade)
        return;
    m_grade = grade;
    rebuild();
}

// Only repaints; the documents and their layout stay, which keeps an animated fade cheap.
void PracticeGradedText::setPaint(qreal paint)
{
    if (paint == m_paint)
        return;
    m_paint = paint;
    update();
}

void PracticeGradedText::setPlainOpacity(qreal opacity)
{
    if (opacity == m_plainOpacity)
        return;
    m_plainOpacity = opacity;
    update();
}

void PracticeGradedText::setInset(qreal inset)
{
    m_inset = inset;
    updateGeometry();
    update();
}

void PracticeGradedText::rebuild()
{
    const QFont font = appFont(16.5, FontWeight::regular);
    m_plain = practice_marks_detail::plainDocument(m_plainText, font);
    // Both documents share font and margin, so the same words wrap alike and stay in place during
    // the cross-fade. Without a grade the graded document is null, which the other methods test
    // for.
    m_graded = m_grade ? practiceGradedDocument(*m_grade, font, true) : nullptr;
    updateGeometry();
    update();
}

int PracticeGradedText::heightForWidth(int width) const
{
    // Rounds the text width down and the insets up, so the height is not too small. With width 400
    // and inset 10.3 the text is measured at 379 and 21 is added to its height.
    return textHeight(int(width - 2 * m_inset)) + int(std::ceil(2 * m_inset));
}

int PracticeGradedText::textHeight(int width) const
{
    using practice_marks_detail::layOut;
    // Takes the taller of the two documents whatever the paint value, so the height holds still
    // during the fade.
    layOut(*m_plain, width);
    qreal height = m_plain->size().height();
    if (m_graded) {
        layOut(*m_graded, width);
        height = std::max(height, m_graded->size().height());
    }
    return int(std::ceil(height));
}

QSize PracticeGradedText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return QSize(width, heightForWidth(width));
}

void PracticeGradedText::changeEvent(QEvent *event)
{
    // The graded document has its colours written into its formats, so a palette change needs a
    // new document, not just a repaint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

void PracticeGradedText::paintEvent(QPaintEvent *)
{
    using practice_marks_detail::layOut;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(m_inset, m_inset);
    const qreal textWidth = std::max(0.0, width() - 2 * m_inset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, primaryTextColor().color());
    layOut(*m_plain, textWidth);
    // With a grade the two texts trade opacity: at paint 0.25 the plain one has 0.75. The separate
    // plain opacity counts only while there is no grade. QPainter limits opacity to 0 to 1, so a
    // spring that overshoots does no harm here.
    painter.setOpacity(m_graded ? 1 - m_paint : m_plainOpacity);
    if (painter.opacity() > 0)
        m_plain->documentLayout()->draw(&painter, context);
    if (!m_graded)
        return;
    layOut(*m_graded, textWidth);
    painter.setOpacity(m_paint);
    if (m_paint > 0)
        m_graded->documentLayout()->draw(&painter, context);
    PracticeMarkPoints centres;
    const QColor accent = practiceAccent().color();
    const QMap<int, QRectF> rects = practiceMarkRects(*m_graded);
    for (auto it = rects.cbegin(); it != rects.cend(); ++it) {
        const QPointF centre = practiceMarkCentre(it.value());
        // The key becomes the zero-based note index. The inset is added because the painter is
        // translated by it, while the published points are in widget coordinates. They are
        // collected even at paint 0, so they can be known before the fade begins.
        centres.insert(it.key() - 1, centre + QPointF(m_inset, m_inset));
        if (m_paint > 0)
            paintPracticeDot(painter, centre, it.key(), accent);
    }
    if (m_sink)
        m_sink->publish(centres);
}

PracticeDot::PracticeDot(int number, QWidget *parent) : QWidget(parent), m_number(number)
{
    setFixedSize(int(kPracticeDotSize), int(kPracticeDotSize));
}

void PracticeDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The floating-point centre is exact: for a width of 16 it is 8, where QRect::center() would
    // give 7.
    paintPracticeDot(painter, QRectF(rect()).center(), m_number, practiceAccent().color());
}

PracticeConnectorCanvas::PracticeConnectorCanvas(QWidget *parent) : QWidget(parent)
{
    // Lets clicks and hover reach the widgets beneath the canvas.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PracticeConnectorCanvas::setState(const PracticeMarkPoints &badges, const QHash<int, QRectF> &cards,
                                       std::optional<int> hovered, qreal paint, qreal margin)
{
    m_badges = badges;
    m_cards = cards;
    m_hovered = hovered;
    m_paint = paint;
    m_margin = margin;
    update();
}

qreal PracticeConnectorCanvas::emphasis(int index, std::optional<int> hovered)
{
    if (!hovered)
        return 0.7;
    return *hovered == index ? 1.0 : 0.35;
}

// Freezes each curve as it looks now, even halfway through a change, as the start of the next
// blend. Call it before setState brings the new hover, then run the progress from 0 to 1; after
// setState it would capture a blend towards the new target.
void PracticeConnectorCanvas::holdHover()
{
    // Filled apart from m_heldHover, because the getters still read the old held values during the
    // loop. Marks that no longer exist drop out.
    QHash<int, Stroke> held;
    for (auto it = m_badges.cbegin(); it != m_badges.cend(); ++it)
        held.insert(it.key(), Stroke{shownEmphasis(it.key()), shownLineWidth(it.key())});
    m_heldHover = held;
}

void PracticeConnectorCanvas::setHoverProgress(qreal progress)
{
    m_hoverProgress = progress;
    update();
}

// Blends from the held value to the target: held 0.35, target 1.0 and progress 0.5 give 0.675. A
// mark with no held value shows its target at once.
qreal PracticeConnectorCanvas::shownEmphasis(int index) const
{
    const qreal target = emphasis(index, m_hovered);
    const auto held = m_heldHover.constFind(index);
    return held == m_heldHover.cend() ? target : held->emphasis + (target - held->emphasis) * m_hoverProgress;
}

qreal PracticeConnectorCanvas::shownLineWidth(int index) const
{
    const qreal target = lineWidth(index, m_hovered);
    const auto held = m_heldHover.constFind(index);
    return held == m_heldHover.cend() ? target : held->width + (target - held->width) * m_hoverProgress;
}

// Ends on the card's left edge, halfway down but at most 18 below its top: 15 for a height of 30,
// 18 for 80. Both control points sit half the horizontal distance in, level with their ends, so
// the curve leaves and arrives horizontally. A mark at x 100 with margin 20 starts at 129.
QPainterPath PracticeConnectorCanvas::curve(QPointF markCentre, qreal margin, const QRectF &card)
{
    const QPointF start(markCentre.x() + margin + 9, markCentre.y());
    const QPointF end(card.left(), card.top() + std::min(card.height() * 0.5, 18.0));
    const qreal dx = (end.x() - start.x()) * 0.5;
    QPainterPath path(start);
    path.cubicTo(QPointF(start.x() + dx, start.y()), QPointF(end.x() - dx, end.y()), end);
    return path;
}

QMap<int, QPainterPath> PracticeConnectorCanvas::curves() const
{
    QMap<int, QPainterPath> paths;
    for (auto it = m_badges.cbegin(); it != m_badges.cend(); ++it) {
        const auto card = m_cards.constFind(it.key());
        // A card that has not reported its frame yet has no curve.
        if (card != m_cards.cend())
            paths.insert(it.key(), curve(it.value(), m_margin, card.value()));
    }
    return paths;
}

void PracticeConnectorCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QMap<int, QPainterPath> paths = curves();
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        QColor color = practiceAccent().color();
        // A hover progress outside 0 to 1 can carry the blend past its ends, hence the limits on
        // emphasis here and on line width below.
        color.setAlphaF(float(std::clamp(shownEmphasis(it.key()), 0.0, 1.0) * m_paint));
        painter.setPen(QPen(color, std::max(0.0, shownLineWidth(it.key())), Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(it.value());
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The path's current position is its last point, so this small dot sits where the curve
        // meets the card.
        painter.drawEllipse(it.value().currentPosition(), 2.2, 2.2);
    }
}

} // namespace pelko
