/*
 * Paints the account menu's rows by hand on top of a styled button. Each row puts a Label widget
 * in as its content; the Label holds no data and reads texts, colours and geometry back from its
 * row at every paint. The setters of MenuRow store a value and end in changed(), which asks for
 * that repaint, while a SubRow is fixed once built. MenuRow computes its geometry in
 * labelLayout(), from the trailing edge inwards, and the Label paints from the result; SubRow's
 * Label works out its own as it paints. The highlight under the label comes from MenuRowStyle.
 */
#include "ui/sidebar/account/menu_row.h"

#include "platform/reduce_motion.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/spring.h"
#include "ui/kit/app_font.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace menu_row_detail {

QColor tertiaryColor()
{
    return primaryTextColor().withOpacity(0.3).color();
}

QColor redColor()
{
    return AdaptiveColor::fromValues(0xFF3B30, 0xFF453A).color();
}

} // namespace menu_row_detail

QColor MenuRowStyle::backgroundColor(const ButtonState &state)
{
    // Checked before the pressed state, so a disabled row stays clear whatever else the state
    // says.
    if (!state.enabled)
        return Qt::transparent;
    // Pressed replaces the hover highlight instead of adding to it: a fully hovered row goes from
    // 6 % to 10 %, not to 16 %.
    if (state.pressed)
        return primaryTextColor().withOpacity(kPressedOpacity).color();
    // The opacity scales with the hover's progress: a hoverAmount of 0.5 gives 0.03, and 0 gives a
    // clear fill, so an idle row needs no case of its own.
    return primaryTextColor().withOpacity(kHoveredOpacity * state.hoverAmount).color();
}

void MenuRowStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    paintRowFill(painter, rect, kRadius, backgroundColor(state));
}

// The label of a menu row, painted from the row's layout; clicks pass to the row.
class MenuRow::Label : public QWidget
{
public:
    explicit Label(MenuRow *row) : QWidget(row), m_row(row) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const MenuRowLayout layout = m_row->labelLayout();
        // The layout is in the row's coordinates but the painter works in the label's, so every
        // rectangle is shifted back by the label's position within the row.
        const QPointF offset = -QPointF(pos());
        // The icon's box is as tall as the row; the insets cut its 20 by 36 down to a centred 14
        // by 14.
        paintSymbol(painter, layout.icon.translated(offset).adjusted(3, 11, -3, -11), m_row->icon(),
                    m_row->iconColor());
        const QFont titleFont = appFont(13.5, FontWeight::medium);
        painter.setFont(titleFont);
        painter.setPen(m_row->titleColor());
        const QRectF title = layout.title.translated(offset);
        PaintedText::drawLine(painter, title, Qt::AlignVCenter | Qt::AlignLeft, m_row->title());
        if (layout.trailing)
        {
            painter.setFont(appFont(12, FontWeight::regular));
            painter.setPen(secondaryTextColor().color());
            drawTabularText(painter, layout.trailing->translated(offset), Qt::AlignLeft | Qt::AlignVCenter,
                            *m_row->trailing());
        }
        if (layout.dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(menu_row_detail::redColor());
            painter.drawEllipse(layout.dot->translated(offset));
        }
        if (layout.chevron) {
            const QRectF chevron = layout.chevron->translated(offset);
            painter.save();
            // The origin moves to the chevron's centre first, so the symbol turns in place; its
            // rectangle is then centred on zero. The save and restore keep the turn from leaking
            // into later painting.
            painter.translate(chevron.center());
            painter.rotate(m_row->chevronRotation().value_or(0));
            paintSymbol(painter, QRectF(-chevron.width() / 2, -chevron.height() / 2, chevron.width(),
                                        chevron.height()),
                        u"chevron.right"_s, menu_row_detail::tertiaryColor());
            painter.restore();
        }
    }

private:
    MenuRow *m_row;
};

MenuRow::MenuRow(const QString &icon, const QString &title, std::function<void()> action, QWidget *parent)
    : StyledButton(std::make_unique<MenuRowStyle>(), {}, parent)
    , m_icon(icon)
    , m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
    setContent(new Label(this));
    setAccessibleName(title);
    // An empty std::function throws when called, so without an action nothing is connected. The
    // row stays enabled in that case, unlike a SubRow.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void MenuRow::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    changed();
}

void MenuRow::setTrailing(const std::optional<QString> &trailing)
{
    if (trailing == m_trailing)
        return;
    m_trailing = trailing;
    changed();
}

void MenuRow::setDisclosure(std::optional<bool> disclosure)
{
    if (disclosure == m_disclosure)
        return;
    // A chevron that stays turns on the spring of the group it opens; one that comes or goes stands at once.
    const bool turns = m_disclosure && disclosure && isVisible() && !ReduceMotion::shared().isOn();
    // Overwritten after `turns` has compared the old and the new value; a chevron that was absent
    // a moment ago must not count as one that stays.
    m_disclosure = disclosure;
    const qreal target = disclosure.value_or(false) ? 1 : 0;
    if (turns) {
        // Made on the first animated turn and kept for later ones, so a row that never turns its
        // chevron carries no animation.
        if (!m_turnAnimation) {
            m_turnAnimation = new SpringAnimation(this);
            m_turnAnimation->setSpring(standardSpring());
            connect(m_turnAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
                m_turn = value.toReal();
                changed();
            });
        }
        // Starts from the present turn, not from an end: a row closed again while at 0.4 runs from
        // 0.4 back to 0 without a jump.
        m_turnAnimation->animate(m_turn, target);
    } else {
        // A turn still running would write its next value over the one set here, so it is stopped
        // first.
        if (m_turnAnimation)
            m_turnAnimation->stop();
        m_turn = target;
    }
    changed();
}

void MenuRow::setTint(const std::optional<AdaptiveColor> &tint)
{
    m_tint = tint;
    changed();
}

void MenuRow::setDot(bool dot)
{
    if (dot == m_dot)
        return;
    m_dot = dot;
    changed();
}

void MenuRow::changed()
{
    if (content())
        content()->update();
    update();
}

std::optional<qreal> MenuRow::chevronRotation() const
{
    if (!m_disclosure)
        return std::nullopt;
    return -90.0 * m_turn;
}

QColor MenuRow::iconColor() const
{
    return m_tint ? m_tint->color() : primaryTextColor().withOpacity(0.75).color();
}

QColor MenuRow::titleColor() const
{
    return m_tint ? m_tint->color() : primaryTextColor().color();
}

// Places the trailing parts from the right edge inwards, each one moving `right` for the next, and
// leaves the title what remains. For a row 240 wide with all parts and a trailing text of 30: the
// chevron begins at 220, the dot at 202, the text at 162, and the title runs from 40 to 156, 6
// points short of the text.
MenuRowLayout MenuRow::labelLayout() const
{
    MenuRowLayout layout;
    const qreal h = height();
    layout.icon = QRectF(kPadding, 0, kIconWidth, h);
    qreal right = width() - kPadding;
    if (m_disclosure) {
        layout.chevron = QRectF(right - kChevronSize - 1, (h - kChevronSize - 1) / 2, kChevronSize + 1,
                                kChevronSize + 1);
        right = layout.chevron->left() - kSpacing;
    }
    if (m_dot) {
        layout.dot = QRectF(right - kDotSize, (h - kDotSize) / 2, kDotSize, kDotSize);
        right = layout.dot->left() - kSpacing;
    }
    if (m_trailing) {
        // Must be measured in the font and size the Label paints with; rounding up keeps a
        // fractional last digit from being cut off.
        const qreal w = std::ceil(tabularTextWidth(QFontMetricsF(appFont(12, FontWeight::regular)), *m_trailing));
        layout.trailing = QRectF(right - w, 0, w, h);
        right = layout.trailing->left() - kSpacing;
    }
    const qreal titleLeft = kPadding + kIconWidth + kSpacing;
    // The spacer before the trailing parts is at least 6 points; the spacing already holds 10.
    const qreal titleRight = (layout.trailing || layout.dot || layout.chevron) ? right + kSpacing - 6 : right;
    // In a very narrow row the trailing parts can pass the title's left edge; the width is then
    // held at zero instead of turning negative.
    layout.title = QRectF(titleLeft, 0, std::max<qreal>(0, titleRight - titleLeft), h);
    return layout;
}

QSize MenuRow::sizeHint() const
{
    const qreal title = QFontMetricsF(appFont(13.5, FontWeight::medium)).horizontalAdvance(m_title);
    // Counts the paddings, the icon and the title, without the trailing parts: a title 80 wide
    // gives 20 + 20 + 10 + 80 + 6 = 136.
    return QSize(int(std::ceil(kPadding * 2 + kIconWidth + kSpacing + title + 6)), int(kHeight));
}

// The label of a sub-row: the title, then the check mark and the note at the trailing edge.
class SubRow::Label : public QWidget
{
public:
    explicit Label(SubRow *row) : QWidget(row), m_row(row) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF offset = -QPointF(pos());
        const qreal h = m_row->height();
        // `right` is the edge still free and moves left past each part drawn. At a width of 240
        // with a note of 40 and a check mark: the note takes 190 to 230, the mark 171 to 182, and
        // the title gets 40 to 163.
        qreal right = m_row->width() - SubRow::kTrailing;
        if (m_row->note()) {
            const QFont noteFont = appFont(11, FontWeight::regular);
            const qreal w = std::ceil(QFontMetricsF(noteFont).horizontalAdvance(*m_row->note()));
            painter.setFont(noteFont);
            painter.setPen(menu_row_detail::tertiaryColor());
            painter.drawText(QRectF(right - w, 0, w, h).translated(offset), Qt::AlignVCenter | Qt::AlignRight,
                             *m_row->note());
            right -= w + SubRow::kSpacing;
        }
        if (m_row->checked()) {
            const qreal side = 11;
            paintSymbol(painter, QRectF(right - side, (h - side) / 2, side, side).translated(offset),
                        u"checkmark"_s, themeBrandColor().color());
            right -= side + SubRow::kSpacing;
        }
        const QFont titleFont = appFont(13, FontWeight::regular);
        const QRectF title = QRectF(SubRow::kLeading, 0, std::max<qreal>(0, right - SubRow::kLeading), h);
        painter.setFont(titleFont);
        painter.setPen(m_row->titleColor());
        PaintedText::drawLine(painter, title.translated(offset), Qt::AlignVCenter | Qt::AlignLeft, m_row->title());
    }

private:
    SubRow *m_row;
};

SubRow::SubRow(const QString &title, std::function<void()> action, bool checked, std::optional<QString> note,
               QWidget *parent)
    : StyledButton(std::make_unique<MenuRowStyle>(), {}, parent)
    , m_title(title)
    , m_action(std::move(action))
    , m_checked(checked)
    , m_note(std::move(note))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
    setContent(new Label(this));
    setAccessibleName(title);
    // Asks the member, since the parameter was moved from in the initialiser list. A disabled
    // button emits no clicks, which is what makes a row without an action inert.
    setEnabled(bool(m_action));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

QColor SubRow::titleColor() const
{
    return m_action ? primaryTextColor().color() : secondaryTextColor().color();
}

QSize SubRow::sizeHint() const
{
    const qreal title = QFontMetricsF(appFont(13, FontWeight::regular)).horizontalAdvance(m_title);
    return QSize(int(std::ceil(kLeading + title + 6 + kTrailing)), int(kHeight));
}

} // namespace pelko
