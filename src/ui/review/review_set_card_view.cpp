/*
 * Paints a review set as one card and turns clicks and menu choices into calls on the page's UI
 * object, the store and the delete helper. The title is laid out by titleLines() both when
 * painting and, where a quick measure cannot decide, when computing the height, so the two wrap by
 * the same rule. Status, last score and due badge are not kept: each paint asks the generator, the
 * store and the clock again.
 */
#include "ui/review/review_set_card_view.h"

#include "ai/review_generator.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "review/review_store.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/app_font.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/delete_review_set.h"
#include "ui/review/review_rename_dialog.h"
#include "ui/review/review_set_texts.h"
#include "ui/review/review_ui.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_set_card_view_detail {

constexpr qreal kSymbolSide = 16;
constexpr qreal kBadgePadding = 8;

// The fonts are made on each call rather than kept, so a change in what appFont() returns reaches
// both measuring and painting.
QFont titleFont() { return appFont(16, FontWeight::semibold); }
QFont badgeFont() { return appFont(11.5, FontWeight::semibold); }
QFont chipFont() { return appFont(12, FontWeight::medium); }
QFont statusFont() { return appFont(13, FontWeight::regular); }

// The radius of half the height makes the ends round. The text is not shortened here, so callers
// size the rectangle or elide first, and the painter keeps this font and pen afterwards.
void paintCapsuleText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                      const QColor &textColor, const QColor &fill)
{
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(capsule, fill);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(rect, Qt::AlignCenter, text);
}

} // namespace review_set_card_view_detail

ReviewSetCardView::ReviewSetCardView(const ReviewViewContext &context, const ReviewSet &set,
                                     const std::optional<ReviewCardCourse> &course, QWidget *parent)
    : QWidget(parent), m_context(context), m_set(set), m_course(course)
{
    setCursor(Qt::PointingHandCursor);
    // The title is painted rather than held in a label, so assistive tools get it from here.
    setAccessibleName(set.title);
}

void ReviewSetCardView::setSet(const ReviewSet &set, const std::optional<ReviewCardCourse> &course)
{
    // Even an unchanged set is repainted, because the status, score and due texts depend on the
    // generator, the store and the time.
    if (set == m_set && course == m_course)
        return update();
    m_set = set;
    m_course = course;
    setAccessibleName(set.title);
    update();
}

QString ReviewSetCardView::symbolName() const
{
    return m_set.kind == u"lecture"_s ? u"rectangle.on.rectangle.angled"_s : u"square.stack.3d.up"_s;
}

QString ReviewSetCardView::statusText() const
{
    if (m_context.generator && m_context.generator->isGenerating(m_set.id))
        return bilingualText(u"正在生成…"_s, u"Generating…"_s);
    return reviewSetCountsText(m_set);
}

std::optional<QString> ReviewSetCardView::lastScoreText() const
{
    if (!m_context.store)
        return std::nullopt;
    return reviewSetLastScoreText(*m_context.store, m_set);
}

std::optional<QString> ReviewSetCardView::dueText() const
{
    if (!m_context.store)
        return std::nullopt;
    return reviewSetDueText(*m_context.store, m_set, Clock::shared().now());
}

// Wraps the title to at most kTitleLines lines of the given width. The result has at least one
// entry, possibly empty, which paintEvent() relies on when it takes the last line.
QStringList ReviewSetCardView::titleLines(const QString &title, qreal width)
{
    const QFont font = review_set_card_view_detail::titleFont();
    QTextLayout layout(title, font);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's text length is read, since that is what decides
        // where the line ends.
        line.setLineWidth(width);
        if (lines.size() == kTitleLines - 1) {
            // The last line we show takes the rest of the title, cut to fit.
            const QString rest = title.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

// Measures the title anew on each call. To try several widths for one title, call measureTitle()
// once and use the other overload.
int ReviewSetCardView::heightFor(const QString &title, bool hasBadge, int width)
{
    return heightFor(title, measureTitle(title), hasBadge, width);
}

// Gathers what does not depend on the width, so that heightFor() can often settle the line count
// by comparing numbers instead of laying out the text.
ReviewSetCardView::TitleMeasure ReviewSetCardView::measureTitle(const QString &title)
{
    TitleMeasure measure;
    measure.font = review_set_card_view_detail::titleFont();
    for (const QChar c : title) {
        // Tabs, line breaks and other control or format characters can force a break or change the
        // width, so a plain advance says too little and the title always goes through
        // titleLines().
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            measure.layoutOnly = true;
            return measure;
        }
    }
    const QFontMetricsF metrics(measure.font);
    // Covers glyphs that reach past their advance, plus 2 pixels for rounding. A smallest right
    // bearing of -1 gives a margin of 3.
    measure.margin = std::max<qreal>(0, -metrics.minRightBearing()) + 2;
    measure.advance = metrics.horizontalAdvance(title);
    // Spaces at the end may hang past the line without causing a wrap, so the test for a title
    // that is too wide uses the width without them.
    qsizetype end = title.size();
    while (end > 0 && title.at(end - 1).isSpace())
        --end;
    measure.trimmedAdvance = end == title.size() ? measure.advance : metrics.horizontalAdvance(title.left(end));
    // A space between a letter or digit and a letter or digit is a break opportunity under every line-breaking
    // rule, so a title wider than the line breaks there or later: at the last opportunity that fits, or right after
    // the first word when even that overflows (words are never cut).
    qsizetype space = 0;
    while (space < end && !title.at(space).isSpace())
        ++space;
    qsizetype next = space;
    while (next < end && title.at(next).isSpace())
        ++next;
    // For "Cell biology", space is 4 and next is 5, with letters on both sides, so the flag is
    // set. A single word leaves next at the end, and a title that starts with a space leaves space
    // at 0; both keep it unset.
    if (space > 0 && next < end && title.at(space - 1).isLetterOrNumber() && title.at(next).isLetterOrNumber())
        measure.breaksAfterFirstWord = true;
    return measure;
}

// A measure taken with another title font is stale; heightFor() then lays the title out instead of
// trusting its numbers.
bool ReviewSetCardView::measureHolds(const TitleMeasure &measure)
{
    return measure.font == review_set_card_view_detail::titleFont();
}

int ReviewSetCardView::heightFor(const QString &title, const TitleMeasure &measure, bool hasBadge, int width)
{
    using namespace review_set_card_view_detail;
    const QFontMetricsF metrics(titleFont());
    // The badge's width is not known here; the title is measured against the widest room it could have, less the
    // smallest badge, which errs toward a second line rather than a cut one.
    const qreal titleWidth
        = std::max<qreal>(width - 2 * kInset - kSymbolSide - kRowSpacing - (hasBadge ? 4 + 60 : 4), 40);
    qsizetype lines = 0;
    // With a margin of 3 and 200 pixels of room, an advance up to 197 is one line and a trimmed
    // advance above 203 takes kTitleLines, provided the title can break after its first word.
    // Anything between is too close to call and is laid out.
    if (!measure.layoutOnly && measureHolds(measure) && measure.advance + measure.margin <= titleWidth)
        lines = 1;
    else if (!measure.layoutOnly && measureHolds(measure) && measure.breaksAfterFirstWord
             && measure.trimmedAdvance > titleWidth + measure.margin)
        lines = kTitleLines;
    else
        lines = titleLines(title, titleWidth).size();
    // Must match the row heights in paintEvent(): the taller of title and badge, then a second row
    // of kBadgeHeight.
    const qreal rowOne = std::max(lines * metrics.lineSpacing(), hasBadge ? kBadgeHeight : 0.0);
    return int(std::ceil(kInset + rowOne + kRowSpacing + kBadgeHeight + kInset));
}

// Adds the padding on both sides: a text 44 wide makes a badge of 60, the smallest one heightFor()
// allows for.
qreal ReviewSetCardView::badgeWidth(const QString &text) const
{
    return QFontMetricsF(review_set_card_view_detail::badgeFont()).horizontalAdvance(text)
        + 2 * review_set_card_view_detail::kBadgePadding;
}

void ReviewSetCardView::setPresence(qreal presence)
{
    // The clamped value serves as the opacity and sets the scale in paintEvent(), so 0 is fully
    // transparent and 1 is the card at rest.
    m_presence = std::clamp<qreal>(presence, 0, 1);
    update();
}

void ReviewSetCardView::paintEvent(QPaintEvent *)
{
    using namespace review_set_card_view_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_presence < 1) {
        // Grows from 0.96 to 1 with the presence; 0.5 gives 0.98. The two translations around the
        // scaling keep the card's centre in place.
        const qreal scale = 0.96 + 0.04 * m_presence;
        painter.setOpacity(m_presence);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    // Comes on top of the presence scaling, so a card pressed at presence 0.5 is drawn at 0.98
    // times 0.98, about 0.96.
    if (m_pressed) {
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(0.98, 0.98);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    paintCardBackground(painter, card, kCornerRadius, themePanelFill());

    const QColor brand = themeBrandColor().color();
    const qreal left = card.left() + kInset;
    const qreal right = card.right() - kInset;
    qreal x = left;

    // Row one: symbol, title, due badge.
    const std::optional<QString> due = dueText();
    // The badge is measured first because the title only gets the room it leaves.
    const qreal badge = due ? badgeWidth(*due) : 0;
    const qreal titleWidth = std::max<qreal>(right - x - kSymbolSide - kRowSpacing - 4 - badge, 20);
    const QStringList lines = titleLines(m_set.title, titleWidth);
    const qreal lineSpacing = QFontMetricsF(titleFont()).lineSpacing();
    const qreal rowOneHeight = std::max(lines.size() * lineSpacing, due ? kBadgeHeight : 0.0);
    const qreal rowOneTop = card.top() + kInset;
    // Symbol, title block and badge are all centred on this line, whichever of them is tallest.
    const qreal rowOneMid = rowOneTop + rowOneHeight / 2;
    paintSymbol(painter, QRectF(x, rowOneMid - kSymbolSide / 2, kSymbolSide, kSymbolSide), symbolName(), brand);
    x += kSymbolSide + kRowSpacing;
    painter.setFont(titleFont());
    painter.setPen(primaryTextColor().color());
    qreal lineTop = rowOneMid - lines.size() * lineSpacing / 2;
    const QRectF titleRoom(x, lineTop, titleWidth, lines.size() * lineSpacing);
    for (const QString &line : lines) {
        painter.drawText(QRectF(x, lineTop, titleWidth, lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        lineTop += lineSpacing;
    }
    if (PaintedText::kept()) {
        // An ellipsis at the end counts as a cut only if the title does not end in one itself.
        const bool cut = lines.last().endsWith(u'\u2026') && !m_set.title.endsWith(u'\u2026');
        // Lays the title out again without the line limit, because the note needs the height the
        // whole title would take, not the height shown.
        QTextLayout whole(m_set.title, titleFont());
        qsizetype wholeLines = 0;
        whole.beginLayout();
        for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
            line.setLineWidth(titleWidth);
            ++wholeLines;
        }
        whole.endLayout();
        PaintedText::noteWrapped(painter, titleRoom, titleFont(), m_set.title,
                                 cut ? lines.join(u' ') : m_set.title, std::max<qsizetype>(1, wholeLines) * lineSpacing);
    }
    if (due) {
        QColor fill = brand;
        fill.setAlphaF(0.12);
        paintCapsuleText(painter, QRectF(right - badge, rowOneMid - kBadgeHeight / 2, badge, kBadgeHeight), *due,
                         badgeFont(), brand, fill);
    }

    // Row two: course chip, status, last result.
    const qreal rowTwoTop = rowOneTop + rowOneHeight + kRowSpacing;
    x = left;
    if (m_course) {
        const std::optional<AdaptiveColor> deep = folderDeepColor(m_course->colorIndex);
        const std::optional<AdaptiveColor> color = folderColor(m_course->colorIndex);
        // A colour index without a folder colour falls back to the brand colour, for the fill here
        // and for the text below.
        QColor fill = color ? color->color() : brand;
        fill.setAlphaF(0.10);
        const QFontMetricsF chipMetrics(chipFont());
        // The chip takes at most half the row so that the status keeps some room. In a row of 300
        // a long name gets a chip of 150 and is elided to 134, after 8 of padding on each side.
        const qreal chipWidth = std::min(chipMetrics.horizontalAdvance(m_course->name) + 2 * kBadgePadding,
                                         (right - left) / 2);
        const QString name = chipMetrics.elidedText(m_course->name, Qt::ElideRight, chipWidth - 2 * kBadgePadding);
        paintCapsuleText(painter, QRectF(x, rowTwoTop, chipWidth, kBadgeHeight), name, chipFont(),
                         deep ? deep->color() : brand, fill);
        x += chipWidth + kRowSpacing;
    }
    QString status = statusText();
    if (const std::optional<QString> last = lastScoreText())
        status += u" · "_s + *last;
    painter.setFont(statusFont());
    painter.setPen(secondaryTextColor().color());
    // Starts after the chip, or at the left edge without a course; the width is kept from going
    // negative on a very narrow card.
    const QRectF statusRect(x, rowTwoTop, std::max<qreal>(right - x, 0), kBadgeHeight);
    PaintedText::drawLine(painter, statusRect, Qt::AlignLeft | Qt::AlignVCenter, status);
}

void ReviewSetCardView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go to the base class, which ignores the event so that a parent can still
    // handle it.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void ReviewSetCardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared wherever the button is let go, so dragging off the card before releasing cancels the
    // click without leaving the card drawn as pressed.
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        open(false);
}

void ReviewSetCardView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu *ReviewSetCardView::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(symbolIcon(u"rectangle.on.rectangle.angled"_s), bilingualText(u"卡片"_s, u"Cards"_s), this,
                    [this] { open(false); });
    // A set without questions gets no quiz entry.
    if (!m_set.questions.isEmpty())
        menu->addAction(symbolIcon(u"checklist"_s), bilingualText(u"小测验"_s, u"Quiz"_s), this, [this] { open(true); });
    menu->addAction(symbolIcon(u"pencil"_s), bilingualText(u"重命名"_s, u"Rename"_s), this, [this] { startRename(); });
    menu->addSeparator();
    // The delete action works on a copy taken when the menu is built, so a later setSet() does not
    // change which set is handed over and the action reads nothing from the card.
    const ReviewSet set = m_set;
    ReviewStore *store = m_context.store;
    menu->addAction(symbolIcon(u"trash"_s), bilingualText(u"删除复习集"_s, u"Delete Review Set"_s), this,
                    [store, set] {
                        if (store)
                            deleteReviewSetWithUndo(*store, set);
                    });
    return menu;
}

void ReviewSetCardView::startRename()
{
    if (m_context.store)
        openReviewRenameDialog(this, *m_context.store, m_set.id, m_set.title);
}

void ReviewSetCardView::open(bool quiz)
{
    if (m_context.ui)
        m_context.ui->present(m_set.id, quiz);
}

} // namespace pelko
