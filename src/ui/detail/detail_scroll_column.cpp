/*
 * Keeps text labels that can be found by anchor, and a scroll area that can bring them to the
 * middle of its viewport. The column hands a query and an active anchor to the labels beneath it,
 * and a label rebuilds its rich text from the unchanged plain text when its highlight state
 * changes. Scrolling goes through the area's hidden bar: the spring writes its value, the visible
 * indicator is tied to it both ways, and the sink hears its changes. Rows have to be in the column
 * before a highlight or a scroll can reach them.
 */
#include "ui/detail/detail_scroll_column.h"

#include "ui/kit/app_font.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/highlighted_text.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace detail_scroll_column_detail {

// The scroll spring: mass 1, stiffness 320, damping 44.
const Spring &scrollSpring()
{
    // The critical damping for mass 1 and stiffness 320 is about 35.8; at 44 a motion from rest
    // settles on its target without swinging past it.
    static const Spring spring = Spring::interpolating(1, 320, 44, 0);
    return spring;
}

} // namespace detail_scroll_column_detail

AnchoredText::AnchoredText(const QString &anchor, const QString &text, qreal size, QWidget *parent)
    : QLabel(parent)
    , m_text(text)
{
    // The anchor doubles as the object name, which is what rowWithAnchor looks up first.
    setObjectName(anchor);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // From the top: the height it asks for is short of the document's by the spacing under the last line, which
    // is cut off below.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    applyAppFont(this, size, FontWeight::regular);
    render();
}

int AnchoredText::trailingSpacing() const
{
    // Rounded up to whole pixels: a spacing of 4.5 takes 5 off the height.
    return m_lineSpacing > 0 ? int(std::ceil(m_lineSpacing)) : 0;
}

// The height for a width and both size hints take off the same amount, so a layout gets consistent
// heights whichever it asks for.
int AnchoredText::heightForWidth(int width) const
{
    return QLabel::heightForWidth(width) - trailingSpacing();
}

QSize AnchoredText::sizeHint() const
{
    return QLabel::sizeHint() - QSize(0, trailingSpacing());
}

QSize AnchoredText::minimumSizeHint() const
{
    return QLabel::minimumSizeHint() - QSize(0, trailingSpacing());
}

bool AnchoredText::answersTo(const QString &anchor) const
{
    // An empty anchor stands for no match and must not hit a label whose object name is empty.
    return !anchor.isEmpty() && (anchor == objectName() || m_aliases.contains(anchor));
}

void AnchoredText::setHighlight(const QString &query, const QString &activeAnchor)
{
    const QString trimmed = trimmedSearchQuery(query);
    const bool active = !trimmed.isEmpty() && answersTo(activeAnchor);
    // Moving between matches in other labels changes neither value here, so the text is not
    // rebuilt.
    if (trimmed == m_query && active == m_active)
        return;
    m_query = trimmed;
    m_active = active;
    render();
}

void AnchoredText::setExtraLineSpacing(qreal points)
{
    if (points == m_lineSpacing)
        return;
    m_lineSpacing = points;
    render();
}

void AnchoredText::render()
{
    // The text is rich only for the highlights and the line distance, so a paragraph carries the spacing.
    const auto show = [this](const QString &html) {
        if (m_lineSpacing <= 0) {
            setText(html);
            return;
        }
        // Both values go into one arg call, so a "%1" in the recording's own text is not taken for
        // a placeholder.
        setText(u"<p style=\"margin:0; line-height:%1px; -qt-line-height-type:line-distance;\">%2</p>"_s.arg(
            QString::number(m_lineSpacing), html));
    };
    if (m_query.isEmpty()) {
        show(m_text.toHtmlEscaped().replace(u'\n', u"<br>"_s));
        return;
    }
    // The same matching and yellows as the transcript's lines, so the page highlights alike everywhere.
    const bool dark = primaryTextColor().color().lightnessF() > 0.5;
    const QString fill = HighlightedText::highlightColor(m_active, dark).name(QColor::HexArgb);
    QString html;
    qsizetype from = 0;
    // Ranges count characters of the plain text, so each piece is cut first and escaped
    // afterwards. In "R&D" a match on "D" is the range 2 to 3; escaping first would move the D to
    // position 6.
    for (const auto &[start, end] : searchHighlightRanges(m_text, m_query)) {
        html += m_text.mid(from, start - from).toHtmlEscaped();
        html += u"<span style=\"background-color:"_s + fill + u"\">"_s
              + m_text.mid(start, end - start).toHtmlEscaped() + u"</span>"_s;
        from = end;
    }
    html += m_text.mid(from).toHtmlEscaped();
    show(html.replace(u'\n', u"<br>"_s));
}

DetailScrollColumn::DetailScrollColumn(std::function<void(qreal)> sink, int spacing, QWidget *parent)
    : QScrollArea(parent)
    , m_indicator(new QScrollBar(Qt::Vertical, this))
    , m_inner(new QWidget)
    , m_spacer(new QWidget(m_inner))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar keeps the range and the position; the indicator mirrors it below the margin.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *own = verticalScrollBar();
    m_indicator->setObjectName(u"DetailScrollIndicator"_s);
    m_indicator->hide();
    // The steps are copied with the range, so paging on the indicator moves as far as on the
    // area's own bar. An empty range means the content fits, and the indicator hides.
    connect(own, &QScrollBar::rangeChanged, m_indicator, [this](int min, int max) {
        m_indicator->setRange(min, max);
        m_indicator->setPageStep(verticalScrollBar()->pageStep());
        m_indicator->setSingleStep(verticalScrollBar()->singleStep());
        m_indicator->setVisible(max > min);
    });
    // The two connections do not loop: a scroll bar set to the value it already has emits nothing.
    connect(own, &QScrollBar::valueChanged, m_indicator, &QScrollBar::setValue);
    connect(m_indicator, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    viewport()->setAutoFillBackground(false);

    auto *outer = new QVBoxLayout(m_inner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_spacer->setFixedHeight(0);
    // First in the layout, so its height pushes the whole column down.
    outer->addWidget(m_spacer);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(36, 28, 36, 28);
    auto *columnHolder = new QWidget(m_inner);
    // In an area 1400 wide, 1328 remain between the side margins; the column stops at 1180 and the
    // rest stays empty on its right.
    columnHolder->setMaximumWidth(kMaxWidth);
    m_column = new QVBoxLayout(columnHolder);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    m_column->setAlignment(Qt::AlignTop);
    row->addWidget(columnHolder, 1);
    row->addStretch(0);
    outer->addLayout(row);
    outer->addStretch(1);
    setWidget(m_inner);
    // After setWidget, which turns it on: the column lies on the page's own background, as the transcript does.
    m_inner->setAutoFillBackground(false);

    if (sink) {
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                [sink = std::move(sink)](int value) { sink(qreal(value)); });
    }
}

void DetailScrollColumn::setIndicatorTopMargin(int margin)
{
    if (m_indicatorTop == margin)
        return;
    m_indicatorTop = margin;
    placeIndicator();
}

void DetailScrollColumn::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeIndicator();
}

void DetailScrollColumn::placeIndicator()
{
    const int barWidth = m_indicator->sizeHint().width();
    // The inner max keeps the clamp's bounds in order while the area has no height. With a height
    // of 600 and a margin of 96 the bar starts at 96 and is 504 high.
    const int top = std::clamp(m_indicatorTop, 0, std::max(0, height() - 1));
    m_indicator->setGeometry(width() - barWidth, top, barWidth, height() - top);
    m_indicator->raise();
}

void DetailScrollColumn::addRow(QWidget *row)
{
    m_column->addWidget(row);
}

void DetailScrollColumn::setTopMargin(int margin)
{
    if (m_topMargin == margin)
        return;
    m_topMargin = margin;
    m_spacer->setFixedHeight(margin);
}

QWidget *DetailScrollColumn::rowWithAnchor(const QString &anchor) const
{
    if (anchor.isEmpty())
        return nullptr;
    // An object name wins over an alias, so an element's own row is preferred to one that merely
    // stands in for it.
    if (auto *row = m_inner->findChild<QWidget *>(anchor))
        return row;
    for (AnchoredText *text : m_inner->findChildren<AnchoredText *>()) {
        if (text->answersTo(anchor))
            return text;
    }
    return nullptr;
}

void DetailScrollColumn::scrollToAnchor(const QString &anchor, bool animated)
{
    QWidget *row = rowWithAnchor(anchor);
    if (!row)
        return;
    // Brings the content to the size its rows ask for before their positions are read.
    m_inner->adjustSize();
    const QPoint top = row->mapTo(m_inner, QPoint(0, 0));
    const int centre = top.y() + row->height() / 2;
    QScrollBar *bar = verticalScrollBar();
    // A row at 900 with a height of 40 has its centre at 920; in a viewport 600 high the target is
    // 620. Rows near either end stop at the bar's limits instead of being centred.
    const int target = std::clamp(centre - viewport()->height() / 2, bar->minimum(), bar->maximum());
    if (!animated) {
        bar->setValue(target);
        return;
    }
    if (!m_scroll) {
        m_scroll = new SpringAnimation(this);
        m_scroll->setSpring(detail_scroll_column_detail::scrollSpring());
        connect(m_scroll, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { verticalScrollBar()->setValue(int(value.toDouble())); });
    }
    // Starts from where the bar stands now, so a new target during a running scroll continues from
    // there.
    m_scroll->animate(double(bar->value()), double(target));
}

void DetailScrollColumn::setHighlight(const QString &query, const QString &activeAnchor)
{
    // Reaches only the labels present now; rows added later need another call.
    for (AnchoredText *text : m_inner->findChildren<AnchoredText *>())
        text->setHighlight(query, activeAnchor);
}

} // namespace pelko
