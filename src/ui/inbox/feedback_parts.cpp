/*
 * Draws and sizes the widgets of the feedback form. The tile and the screen menu paint themselves
 * and look their colours up at each paint, so a change of appearance needs only a repaint; the
 * text editor and the hint line keep colours in their palettes, which have to be set anew. A
 * tile's look follows one amount between 0 and 1 that a spring moves. The editor's height follows
 * its laid-out lines: text, layout and width changes all lead to the same fitting step.
 */
#include "ui/inbox/feedback_parts.h"

#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_parts_detail {

// The gap between symbol and title, the symbol's side, the title's font size and the height of the
// whole tile.
struct TileMetrics {
    qreal spacing;
    qreal symbol;
    qreal title;
    int height;
};

TileMetrics metrics(FeedbackCategory category)
{
    return hasLargeTile(category) ? TileMetrics{6, 20, 14, 72} : TileMetrics{3, 14, 12, 54};
}

QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    const auto blend = [amount](float a, float b) { return a + (b - a) * float(amount); };
    QColor result;
    result.setRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()), blend(from.blueF(), to.blueF()),
                   blend(from.alphaF(), to.alphaF()));
    return result;
}

constexpr qreal kTitleInset = 8;
constexpr qreal kSmallestTitle = 0.8;

} // namespace feedback_parts_detail

FeedbackCategoryTile::FeedbackCategoryTile(FeedbackCategory category, QWidget *parent)
    : StyledButton(std::make_unique<PlainBounceStyle>(), QString(), parent)
    , m_category(category)
    , m_motion(new SpringAnimation(this))
{
    setCheckable(true);
    // A tile chooses; pressing the chosen one again keeps it chosen.
    setAutoExclusive(false);
    m_motion->setSpring(standardSpring());
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_amount = value.toReal();
        update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(feedback_parts_detail::metrics(category).height);
    retranslate();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

// The base gets an empty text in the constructor, so the title is kept here for painting and has
// to be given as the accessible name as well.
void FeedbackCategoryTile::retranslate()
{
    m_title = feedbackCategoryTitle(m_category);
    setAccessibleName(m_title);
    update();
}

// The checked state changes at once and with it the weight of the title, while the colours follow
// m_amount.
void FeedbackCategoryTile::setSelected(bool selected)
{
    const bool was = isChecked();
    setChecked(selected);
    const qreal target = selected ? 1.0 : 0.0;
    // Nothing changes and nothing moves, so the amount is simply put at its end. A running spring
    // is left out, since setting the amount here would make the colours jump.
    if (was == selected && m_motion->state() != QAbstractAnimation::Running) {
        m_amount = target;
        update();
        return;
    }
    // A hidden tile takes its final look directly. The spring is stopped first, or its next value
    // would overwrite the amount.
    if (!isVisible()) {
        m_motion->stop();
        m_amount = target;
        update();
        return;
    }
    // Starts from the amount now shown, so a choice changed midway turns back without a jump.
    m_motion->animate(m_amount, target);
}

QFont FeedbackCategoryTile::titleFont() const
{
    const FontWeight weight = isChecked() ? FontWeight::semibold : FontWeight::medium;
    return appFont(feedback_parts_detail::metrics(m_category).title, weight);
}

qreal FeedbackCategoryTile::titleScale(qreal width) const
{
    const qreal room = width - 2 * feedback_parts_detail::kTitleInset;
    const qreal natural = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    // In a tile 120 wide the room is 104: a title of 115 is drawn at about 0.9, while one of 200
    // would need 0.52 and stays at 0.8, to be cut when painted. The second test keeps an empty
    // title out of the division.
    if (natural <= room || natural <= 0)
        return 1.0;
    return std::max(feedback_parts_detail::kSmallestTitle, room / natural);
}

QSize FeedbackCategoryTile::sizeHint() const
{
    return {120, feedback_parts_detail::metrics(m_category).height};
}

void FeedbackCategoryTile::paintEvent(QPaintEvent *)
{
    using feedback_parts_detail::mix;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so the outline of width 1, centred on its path, stays
    // within the widget and falls on whole pixels.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor brand = themeBrandColor().color();
    const QColor primary = primaryTextColor().color();
    const auto faded = [](QColor color, qreal opacity) {
        color.setAlphaF(float(color.alphaF() * opacity));
        return color;
    };
    const QPainterPath shape = continuousRoundedRect(bounds, 14);
    painter.fillPath(shape, mix(faded(primary, 0.045), faded(brand, 0.12), m_amount));
    painter.setPen(QPen(mix(faded(primary, 0.06), faded(brand, 0.5), m_amount), 1));
    painter.drawPath(shape);

    const auto metrics = feedback_parts_detail::metrics(m_category);
    const QColor ink = mix(primary, brand, m_amount);
    const QFont font = titleFont();
    const QFontMetricsF fm(font);
    const qreal scale = titleScale(width());
    // Shrunk text is drawn scaled, so it can shrink by fractions of a pixel; what still does not fit is cut.
    const qreal room = (width() - 2 * feedback_parts_detail::kTitleInset) / scale;
    // The room is measured in the font's unscaled units, because the painter shrinks the text
    // later: 104 at a scale of 0.8 leaves room for 130.
    const QString shown = fm.elidedText(m_title, Qt::ElideRight, room);
    const qreal total = metrics.symbol + metrics.spacing + fm.height() * scale;
    const qreal top = (height() - total) / 2;
    const QRectF symbol(width() / 2.0 - metrics.symbol / 2, top, metrics.symbol, metrics.symbol);
    paintSymbol(painter, symbol, feedbackCategoryIcon(m_category), ink);
    painter.setFont(font);
    painter.setPen(ink);
    // The origin moves to the top centre of the title before scaling, so the text shrinks towards
    // the tile's middle. The symbol is painted earlier and keeps its size.
    painter.translate(width() / 2.0, symbol.bottom() + metrics.spacing);
    painter.scale(scale, scale);
    painter.drawText(QRectF(-room / 2, 0, room, fm.height()), Qt::AlignHCenter | Qt::AlignVCenter, shown);
}

FeedbackTextEdit::FeedbackTextEdit(int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minLines(minLines)
    , m_maxLines(maxLines)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, grows() ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    // Without a margin of its own, the text's distance from the edge is the panel's padding alone,
    // and the height in sizeHint needs to count only lines.
    document()->setDocumentMargin(0);
    // The panel behind shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    new AppFontModifier(this, 15, FontWeight::regular);
    // The palette holds fixed colours, so this runs once now and again at each change of
    // appearance. It starts from the current palette to keep the transparent base.
    const auto recolour = [this] {
        QPalette colours = this->palette();
        colours.setColor(QPalette::Text, primaryTextColor().color());
        QColor placeholder = secondaryTextColor().color();
        placeholder.setAlphaF(placeholder.alphaF() * 0.7f);
        colours.setColor(QPalette::PlaceholderText, placeholder);
        setPalette(colours);
    };
    recolour();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, recolour);
    // Typed line breaks change the block count; a paragraph that wraps onto another line shows
    // only in the layout's size. Both are needed to follow the text.
    connect(this, &QPlainTextEdit::blockCountChanged, this, &FeedbackTextEdit::fitHeight);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &FeedbackTextEdit::fitHeight);
    fitHeight();
}

int FeedbackTextEdit::shownLines() const
{
    // The plain text layout measures its document in lines, wrapped lines included.
    int lines = 0;
    // A block without laid-out lines still counts as one. With limits of 1 and 4, paragraphs of
    // three and two lines make 5 and give 4, after which the editor scrolls.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.lineCount());
    return std::clamp(lines, m_minLines, m_maxLines);
}

QSize FeedbackTextEdit::sizeHint() const
{
    if (!grows())
        return QPlainTextEdit::sizeHint();
    const qreal line = QFontMetricsF(font()).lineSpacing();
    // Rounded up so that the last line is not cut: four lines of 18.4 make 73.6, so 74, and 76
    // with the two spare pixels.
    const int height = int(std::ceil(line * shownLines())) + 2;
    return {200, height};
}

void FeedbackTextEdit::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, since a new width can wrap the text differently and the lines are
    // counted afterwards.
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void FeedbackTextEdit::fitHeight()
{
    if (!grows())
        return;
    const int height = sizeHint().height();
    // Setting the height causes a resize, which leads back here. The test ends that circle once
    // the height and its minimum already match.
    if (this->height() != height || minimumHeight() != height)
        setFixedHeight(height);
}

FeedbackFieldPanel::FeedbackFieldPanel(FeedbackTextEdit *editor, QMargins padding, QWidget *parent)
    : SheetPanel(12, [] { return primaryTextColor().withOpacity(0.05); }, parent)
    , m_editor(editor)
{
    setOutline([] { return primaryTextColor().withOpacity(0.08); }, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    // The layout belongs to the panel, so adding the editor makes the panel its parent and thereby
    // its owner.
    layout->addWidget(editor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

FeedbackScreenPicker::FeedbackScreenPicker(QWidget *parent)
    : MenuPickerBase(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    reloadTitles();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void FeedbackScreenPicker::reloadTitles()
{
    // Replaced before the menu is rebuilt, because fillMenu takes its choices from this list.
    m_titles = feedbackScreenTitles();
    rebuildMenu();
    update();
}

QSize FeedbackScreenPicker::sizeHint() const
{
    return {240, 30};
}

void FeedbackScreenPicker::fillMenu(QMenu *menu)
{
    for (const QString &title : std::as_const(m_titles))
        addChoice(menu, title, title);
}

void FeedbackScreenPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(bounds, 7);
    painter.fillPath(shape, themeControlBackground().color());
    painter.setPen(QPen(hairlineColor().color(), 1));
    painter.drawPath(shape);
    const QFont font = appFont(13, FontWeight::regular);
    painter.setFont(font);
    painter.setPen(primaryTextColor().color());
    // The text stops 30 from the right edge and the chevron begins at 22, which leaves a gap of 8
    // between them.
    const QRectF text = QRectF(rect()).adjusted(10, 0, -30, 0);
    PaintedText::drawLine(painter, text, Qt::AlignLeft | Qt::AlignVCenter, selection());
    const QRectF chevron(width() - 22, height() / 2.0 - 6, 12, 12);
    paintSymbol(painter, chevron, u"chevron.up.chevron.down"_s, secondaryTextColor().color());
}

FeedbackHintLine::FeedbackHintLine(QWidget *parent)
    : SheetText(TextStyle{12, FontWeight::regular},
                // Read through a property: the base asks for the colour before this class's members exist.
                [this] { return property(kRedProperty).toBool() ? dangerColor() : secondaryTextColor(); }, parent)
{
    setVisible(false);
}

void FeedbackHintLine::setHint(const std::optional<FeedbackLengthHint> &hint)
{
    m_hint = hint;
    setPlainText(hint ? hint->text : QString());
    // The colour function given to the base reads this property, so whenever it is asked it agrees
    // with the palette set below.
    setProperty(kRedProperty, hint && hint->red);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, (hint && hint->red ? dangerColor() : secondaryTextColor()).color());
    setPalette(palette);
    setVisible(hint.has_value());
}

} // namespace pelko
