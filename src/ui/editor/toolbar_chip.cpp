/*
 * Paints the format toolbar's buttons, style rows and card by hand, working out colours and label
 * sizes anew at each paint or size query. The buttons share one fill style, which asks an optional
 * callback for an active colour and otherwise falls back to a hover tint. Each button holds its
 * label as a content widget, and a PaintedLabel lets the mouse through so that hover and clicks
 * reach the button. Building the first style row also installs an accessibility factory for the
 * whole process, which answers for style rows and leaves other classes to Qt.
 */
#include "ui/editor/toolbar_chip.h"

#include "ui/editor/doc_style.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace toolbar_chip_detail {

// A style row for assistive technology: one choice of the list, checked when it is the current style, whose action
// is the row's click.
class StyleRowAccessible : public QAccessibleWidget
{
public:
    explicit StyleRowAccessible(StyleRow *row) : QAccessibleWidget(row, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = row()->isCurrent();
        return s;
    }
    // The painted label is a child widget; reporting no children keeps it from showing up as a
    // nameless element inside the row.
    int childCount() const override { return 0; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && row()->isEnabled())
            row()->click();
    }

private:
    // The cast holds because the constructor accepts nothing but a StyleRow.
    StyleRow *row() const { return static_cast<StyleRow *>(widget()); }
};

QAccessibleInterface *styleRowFactory(const QString &className, QObject *object)
{
    // Factories are asked about objects of all classes, so the name is compared before the cast.
    if (className == QLatin1String(StyleRow::staticMetaObject.className()) && object->isWidgetType())
        return new StyleRowAccessible(static_cast<StyleRow *>(object));
    // Null tells Qt to go on to the next factory.
    return nullptr;
}

// The rounded fill every hoverable part of the toolbar shares.
class ChipFillStyle : public ButtonStyle
{
public:
    explicit ChipFillStyle(std::function<std::optional<QColor>()> activeFill = {})
        : m_activeFill(std::move(activeFill))
    {
    }
    std::optional<TextStyle> textStyle() const override { return std::nullopt; }
    std::optional<QColor> foreground(const ButtonState &) const override { return std::nullopt; }
    bool tracksHover() const override { return true; }
    int hoverMilliseconds() const override { return 120; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override
    {
        // An active colour replaces the hover tint rather than mixing with it, so an active chip
        // looks the same under the mouse. Without one, the opacity follows the hover fade: half
        // way in, 0.07 * 0.5 = 0.035; at 0 nothing is drawn.
        const std::optional<QColor> active = m_activeFill ? m_activeFill() : std::nullopt;
        QColor fill = active.value_or(primaryTextColor().withOpacity(0.07 * state.hoverAmount).color());
        if (fill.alphaF() <= 0)
            return;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect, 8), fill);
        painter.restore();
    }

private:
    std::function<std::optional<QColor>()> m_activeFill;
};

} // namespace toolbar_chip_detail

PaintedLabel::PaintedLabel(std::function<QSizeF()> size, Painter paint, QWidget *parent)
    : QWidget(parent)
    , m_size(std::move(size))
    , m_paint(std::move(paint))
{
    // Without this the label would take the clicks and hover meant for the button it lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PaintedLabel::sizeHint() const
{
    const QSizeF size = m_size();
    // Rounded up so that a fractional text width is not cut off: 101.2 becomes 102.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void PaintedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_paint(painter, QRectF(rect()));
}

ToolbarChip::ToolbarChip(QWidget *label, const AdaptiveColor &activeColor, bool activeIsPrimary, const QString &help,
                         QWidget *parent)
    : StyledButton(std::make_unique<toolbar_chip_detail::ChipFillStyle>([this]() -> std::optional<QColor> {
          // The callback goes to the base class before this class's members are initialised, so it
          // must not run during construction. It reads them at each call, which is why setActive
          // only has to ask for a repaint.
          if (!m_active)
              return std::nullopt;
          return m_activeColor.withOpacity(m_activeIsPrimary ? 0.08 : 0.12).color();
      }),
                   QString(), parent)
    , m_activeColor(activeColor)
    , m_activeIsPrimary(activeIsPrimary)
{
    setContent(label);
    setToolTip(help);
    setFixedHeight(30);
    // A click leaves the keyboard focus where it was, for instance in the text being edited.
    setFocusPolicy(Qt::NoFocus);
}

void ToolbarChip::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
    if (content())
        content()->update();
}

HoverChipBackground::HoverChipBackground(QWidget *content, QWidget *parent)
    : StyledButton(std::make_unique<toolbar_chip_detail::ChipFillStyle>(), QString(), parent)
{
    setContent(content);
    setFocusPolicy(Qt::NoFocus);
}

int StyleRow::styleSizeLabel(DocBlockKind kind)
{
    // The nominal size of a paragraph of that kind without a style of its own.
    return int(DocStyle::baseSize(BlockInfo{.kind = kind}));
}

StyleRow::StyleRow(DocBlockKind kind, bool current, QWidget *parent)
    : StyledButton(std::make_unique<toolbar_chip_detail::ChipFillStyle>(), QString(), parent)
    , m_kind(kind)
    , m_current(current)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A static local is initialised once per process, so later rows skip the installation.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(toolbar_chip_detail::styleRowFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The row is painted, not made of labels, so assistive technology reads the style's name from here.
    setAccessibleName(m_kind.title());
    auto *label = new PaintedLabel(
        [this] {
            const QFont title = appFont(13.5, m_current ? FontWeight::semibold : FontWeight::regular);
            // Left to right: margin 8, tick 12, gap 8, symbol 20, gap 8, title, gap 6, size number
            // 24, margin 8. That is 94 plus the title, so a title 60 wide needs 154. The title is
            // measured in the weight it is painted in, and these widths must stay in step with the
            // offsets in the paint function below.
            return QSizeF(8 + 12 + 8 + 20 + 8 + QFontMetricsF(title).horizontalAdvance(m_kind.title()) + 6 + 24 + 8, 28);
        },
        [this](QPainter &painter, const QRectF &rect) {
            const QColor primary = primaryTextColor().color();
            qreal x = rect.left() + 8;
            const qreal mid = rect.center().y();
            if (m_current)
                paintSymbol(painter, QRectF(x + 0.75, mid - 5.25, 10.5, 10.5), u"checkmark"_s, themeBrandColor().color());
            // The tick's column is skipped even when no tick was drawn, so titles line up between
            // current and other rows. From a left edge of 0, the symbol column starts at 28 and
            // the title at 56.
            x += 12 + 8;
            paintSymbol(painter, QRectF(x + 3.75, mid - 6.25, 12.5, 12.5), m_kind.symbolName(),
                        primaryTextColor().withOpacity(0.6).color());
            x += 20 + 8;
            const QFont title = appFont(13.5, m_current ? FontWeight::semibold : FontWeight::regular);
            painter.setFont(title);
            painter.setPen(primary);
            painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             m_kind.title());
            // Sizes are right-aligned, so their digits line up whatever the face's figures.
            painter.setFont(appFont(11, FontWeight::regular));
            painter.setPen(DocStyle::tertiaryText().color());
            painter.drawText(QRectF(rect.left(), rect.top(), rect.width() - 8, rect.height()),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(styleSizeLabel(m_kind)));
        },
        this);
    setContent(label);
}

ToolbarCardGlass::ToolbarCardGlass(bool clear, QWidget *parent)
    : QWidget(parent)
    , m_clear(clear)
{
    repaintOnColorChange(this);
}

QList<Shadow> ToolbarCardGlass::shadows()
{
    return {{AdaptiveColor::fixed(QColor(0, 0, 0, 31)), 6, {0, 4}}};
}

void ToolbarCardGlass::paintShadow(QPainter &painter, const QRectF &card)
{
    // The radius must equal the one in paintEvent, or the shadow's corners would not follow the
    // card's.
    paintShadows(painter, card, 16, shadows(), Appearance::currentColorScheme());
}

void ToolbarCardGlass::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel is taken off each side to keep the smoothed edge inside the widget: 200 by 48
    // is filled as 199 by 47.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(continuousRoundedRect(shape, 16), regularMaterial().color());
}

} // namespace pelko
