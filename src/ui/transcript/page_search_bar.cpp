/*
 * Lays out and paints a find bar: three child buttons packed against the right edge, and a glyph,
 * the query and the count drawn by hand to their left. setState() stores what the page passes in,
 * the texts are built from it whenever they are measured or painted, and clicks go out as signals.
 * Room is shared out from the right inwards: the buttons fix where the count ends, the count's
 * left edge limits the query, and the query takes what remains.
 */
#include "ui/transcript/page_search_bar.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/command_keys.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/floating_glass.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace page_search_bar_detail {

constexpr int kLeading = 12;
constexpr int kTrailing = 6;
constexpr int kSpacing = 10;
constexpr int kGlyph = 11;

// The parent owns the button and deletes it.
StyledButton *makeButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<IconButtonStyle>(PageSearchBar::kButtonSize), QString(), parent);
    button->setSymbolName(symbol);
    button->setObjectName(name);
    return button;
}

// Used for both measuring and painting, so sizeHint() asks for the width of the font that is
// drawn.
QFont queryFont()
{
    return appFont(13, FontWeight::medium);
}

QFont countFont()
{
    return appFont(12, FontWeight::regular);
}

// Digits in cells of one width, so the count does not jiggle while stepping.
int countWidth(const QString &text)
{
    // Rounded up, so a width of 40.2 gets 41 pixels and the last digit is not cut.
    return int(std::ceil(tabularTextWidth(QFontMetricsF(countFont()), text)));
}

} // namespace page_search_bar_detail

PageSearchBar::PageSearchBar(QWidget *parent)
    : QWidget(parent)
    , m_previous(page_search_bar_detail::makeButton(u"chevron.up"_s, u"previous"_s, this))
    , m_next(page_search_bar_detail::makeButton(u"chevron.down"_s, u"next"_s, this))
    , m_close(page_search_bar_detail::makeButton(u"xmark"_s, u"close"_s, this))
{
    // The shortcut acts through the button, so it rests while setState() has the button disabled.
    m_previous->setShortcut(command_keys::previousMatch());
    connect(m_previous, &QAbstractButton::clicked, this, &PageSearchBar::previous);
    connect(m_next, &QAbstractButton::clicked, this, &PageSearchBar::next);
    connect(m_close, &QAbstractButton::clicked, this, &PageSearchBar::close);
    setFixedHeight(kHeight);
    retranslate();
    // Starts without matches, which disables both stepping buttons.
    setState({}, 0, 0);
}

// The tooltips are stored in the buttons and must be set again after a language change; the
// painted texts are looked up at each paint.
void PageSearchBar::retranslate()
{
    m_previous->setToolTip(command_keys::tooltip(u"上一个"_s, command_keys::previousMatch()));
    m_next->setToolTip(command_keys::tooltip(u"下一个"_s, command_keys::nextMatch()));
    m_close->setToolTip(appLocalized(u"关闭搜索（Esc）"_s));
}

void PageSearchBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PageSearchBar::setState(const QString &query, int current, int total)
{
    m_query = query;
    m_current = current;
    m_total = total;
    // With a single match there is nowhere to step to.
    m_previous->setEnabled(total >= 2);
    m_next->setEnabled(total >= 2);
    // The preferred width follows the texts, so the layout has to ask for it again; update() then
    // repaints them.
    updateGeometry();
    update();
}

QString PageSearchBar::queryText() const
{
    return bilingualText(u"「"_s + m_query + u"」"_s, u"“%@”"_s).replace(u"%@"_s, m_query);
}

QString PageSearchBar::countText() const
{
    // The index counts from 0, so current 2 of 12 shows as 3.
    return m_total > 0 ? u"%1 / %2"_s.arg(m_current + 1).arg(m_total) : appLocalized(u"没有搜索结果"_s);
}

QSize PageSearchBar::sizeHint() const
{
    using namespace page_search_bar_detail;
    // A little slack: quotation marks may come from a fallback font whose advance the metrics underrate.
    const int query = QFontMetrics(queryFont()).horizontalAdvance(queryText()) + 6;
    const int count = countWidth(countText());
    // The fixed parts add up to 151, with each button bringing its own gap. A query of 100 and a
    // count of 40 ask for 291; a query wider than 320 asks for 320 and is shortened when painted.
    return {kLeading + kGlyph + kSpacing + std::min(query, 320) + kSpacing + count + 3 * (kSpacing + kButtonSize)
                + kTrailing,
            kHeight};
}

// Reads the place of the previous button, so resizeEvent() must have placed the buttons first.
int PageSearchBar::countLeft() const
{
    using namespace page_search_bar_detail;
    return m_previous->geometry().left() - kSpacing - countWidth(countText());
}

void PageSearchBar::resizeEvent(QResizeEvent *)
{
    using namespace page_search_bar_detail;
    const int top = (height() - kButtonSize) / 2;
    int x = width() - kTrailing - kButtonSize;
    // Goes from right to left: at a width of 300, close lands at 270, next at 236 and previous at
    // 202.
    for (StyledButton *button : {m_close, m_next, m_previous}) {
        button->setGeometry(x, top, kButtonSize, kButtonSize);
        x -= kButtonSize + kSpacing;
    }
}

void PageSearchBar::paintEvent(QPaintEvent *)
{
    using namespace page_search_bar_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    FloatingGlass::paint(painter, QRectF(rect()));

    const QColor secondary = secondaryTextColor().color();
    const QRect glyph(kLeading, (height() - kGlyph) / 2, kGlyph, kGlyph);
    paintSymbol(painter, QRectF(glyph), u"magnifyingglass"_s, secondary);

    // QRect::right() is the last pixel inside, hence the 1: the glyph covers 12 to 22, and the
    // query starts at 33.
    const int queryLeft = glyph.right() + 1 + kSpacing;
    const int left = countLeft();
    painter.setFont(queryFont());
    painter.setPen(primaryTextColor().color());
    // A narrow bar could make the width negative; it stops at 0 instead.
    const QRect queryRect(queryLeft, 0, std::max(0, left - kSpacing - queryLeft), height());
    PaintedText::drawLine(painter, queryRect, Qt::AlignVCenter, queryText());

    painter.setFont(countFont());
    painter.setPen(m_total > 0 ? themeBrandColor().color() : secondary);
    // This width equals countWidth() of the same text, so the count just fits between the query
    // and the buttons.
    drawTabularText(painter, QRectF(left, 0, m_previous->geometry().left() - kSpacing - left, height()),
                    Qt::AlignVCenter, countText());
}

} // namespace pelko
