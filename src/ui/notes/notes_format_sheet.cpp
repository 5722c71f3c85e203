/*
 * Draws the format card and decides when it is up. Clicks go to the bridge as format actions, and
 * the bridge's change signals come back to refresh(), which repaints from the bridge's current
 * values. One fold-out list serves both groups of block kinds: m_open says which is shown, and
 * rebuildList() brings rows, fade and height into line with it. Opening and closing go through the
 * open flag in ChatPanelState: the close button and outside clicks only clear the flag, and
 * FormatSheetSlot answers its change by showing or hiding NotesFormatPanel.
 */
#include "ui/notes/notes_format_sheet.h"

#include "core/bilingual_text.h"
#include "platform/reduce_motion.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/notes_editor_bridge.h"
#include "ui/editor/toolbar_chip.h"
#include "ui/kit/command_keys.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/arrow_overlay.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/notes/notes_format_panel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_format_sheet_detail {

// The header's handle: the three-line symbol and the title, over all the width left beside the buttons. With a
// drag handler it moves the panel and shows the open hand; without one it is only a title.
class DragArea : public QWidget
{
public:
    // The handler gets `false` with a position for the start and each step of a drag, and `true`
    // once at its end.
    DragArea(NotesFormatSheet::DragHandler onDrag, QWidget *parent)
        : QWidget(parent)
        , m_onDrag(std::move(onDrag))
    {
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(24);
        setToolTip(bilingualText(u"拖动可以移动面板"_s, u"Drag to move the panel"_s));
        if (m_onDrag)
            setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal mid = height() / 2.0;
        paintSymbol(painter, QRectF(0, mid - 5, 10, 10), u"line.3.horizontal"_s,
                    primaryTextColor().withOpacity(0.3).color());
        painter.setFont(appFont(14, FontWeight::semibold));
        painter.setPen(primaryTextColor().color());
        painter.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         appLocalized(u"格式"_s));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m_onDrag || event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_pressAt = event->globalPosition();
        m_moved = false;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_onDrag || !m_pressAt)
            return QWidget::mouseMoveEvent(event);
        // The least distance before a press becomes a drag: one point.
        if (!m_moved && (event->globalPosition() - *m_pressAt).manhattanLength() < 1)
            return;
        // The drag begins where the button went down, so the card keeps the pointer's offset from the press on.
        if (!m_moved)
            m_onDrag(false, *m_pressAt);
        m_moved = true;
        // A press at x 100 and a move to 103 give two calls, 100 and then 103: the first fixes the
        // start, the second moves the card by 3.
        m_onDrag(false, event->globalPosition());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_onDrag || !m_pressAt)
            return QWidget::mouseReleaseEvent(event);
        m_pressAt.reset();
        // A plain click reports no end, so no position is stored and the card stays tied to its
        // button.
        if (m_moved)
            m_onDrag(true, event->globalPosition());
        m_moved = false;
    }

private:
    NotesFormatSheet::DragHandler m_onDrag;
    std::optional<QPointF> m_pressAt;
    bool m_moved = false;
};

// A 24-point round button of the header: a symbol on a light fill, or on the brand colour while `filled` says so.
StyledButton *roundButton(const std::function<QString()> &symbol, const std::function<bool()> &filled, QWidget *parent)
{
    // `symbol` and `filled` are asked at each paint, so the button needs a repaint, and no setter,
    // when the state behind them changes. The lambda holds copies, since it outlives this call.
    auto *label = new PaintedLabel([] { return QSizeF(24, 24); },
                                   [symbol, filled](QPainter &painter, const QRectF &rect) {
                                       const bool on = filled();
                                       painter.setPen(Qt::NoPen);
                                       painter.setBrush(on ? themeBrandColor().color()
                                                           : primaryTextColor().withOpacity(0.06).color());
                                       painter.drawEllipse(rect);
                                       const QColor ink = on ? themeOnBrandColor().color() : secondaryTextColor().color();
                                       paintSymbol(painter, QRectF(rect.center() - QPointF(5.25, 5.25), QSizeF(10.5, 10.5)),
                                                   symbol(), ink);
                                   });
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), parent);
    button->setContent(label);
    button->setFixedSize(24, 24);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A rounded fill behind a row of chips.
class ChipRow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), primaryTextColor().withOpacity(0.05).color());
    }
};

class ChipDivider : public QWidget
{
public:
    explicit ChipDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(1, 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), primaryTextColor().withOpacity(0.10).color());
    }
};

} // namespace notes_format_sheet_detail

const std::vector<DocBlockKind> &NotesFormatSheet::paragraphKinds()
{
    // The editor's own paragraph styles, in its order; h4 and h5 are not offered.
    static const std::vector<DocBlockKind> kinds{DocBlockKind::text, DocBlockKind::h1,     DocBlockKind::h2,
                                                 DocBlockKind::h3,   DocBlockKind::h6,     DocBlockKind::header,
                                                 DocBlockKind::footer};
    return kinds;
}

const std::vector<DocBlockKind> &NotesFormatSheet::listKinds()
{
    // Quote and code count as list kinds here, so they are applied through setListKind(), and
    // picking the current one again removes it.
    static const std::vector<DocBlockKind> kinds{DocBlockKind::bullet, DocBlockKind::numbered, DocBlockKind::todo,
                                                 DocBlockKind::quote, DocBlockKind::code};
    return kinds;
}

NotesFormatSheet::NotesFormatSheet(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight,
                                   DragHandler onDrag, QWidget *parent)
    : QWidget(parent)
    , m_bridge(&bridge)
    , m_state(state)
    , m_maxHeight(maxHeight)
    , m_onDrag(std::move(onDrag))
{
    namespace d = notes_format_sheet_detail;
    setObjectName(u"NotesFormatSheet"_s);
    setFocusPolicy(Qt::NoFocus);
    // Width and height are both fixed, which makes minimumSize() the sheet's true size;
    // FormatPanelRoot::sizeHint() reads it there.
    setFixedWidth(int(kWidth));
    repaintOnColorChange(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_dragArea = new d::DragArea(m_onDrag, this);
    header->addWidget(m_dragArea, 1);
    m_pin = d::roundButton([this] { return m_state.formatSheetPinned() ? u"pin.fill"_s : u"pin"_s; },
                           [this] { return m_state.formatSheetPinned(); }, this);
    connect(m_pin, &QAbstractButton::clicked, this,
            [this] { m_state.setFormatSheetPinned(!m_state.formatSheetPinned()); });
    header->addWidget(m_pin);
    m_close = d::roundButton([] { return u"xmark"_s; }, [] { return false; }, this);
    m_close->setToolTip(appLocalized(u"关闭"_s));
    m_close->setAccessibleName(appLocalized(u"关闭"_s));
    // The flag's change makes FormatSheetSlot hide the panel. The sheet is then deleted from the
    // event loop, not within this click.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_state.setFormatSheetOpen(false); });
    header->addWidget(m_close);
    column->addLayout(header);

    // Character formats.
    auto *chips = new d::ChipRow(this);
    chips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(3, 3, 3, 3);
    // Five chips and the divider make six items with five gaps of 4. For a sheet 300 wide the chip
    // width below would be (300 - 24 - 6 - 20 - 1) / 5 = 49.8, floored to 49: 24 for the sheet's
    // margins, 6 for the row's and 1 for the divider.
    chipRow->setSpacing(4);
    // Whole points: a chip a fraction wider rounds up, and five of them make the row a point wider than the sheet.
    const qreal chipWidth = std::floor((kWidth - 24 - 6 - 5 * 4 - 1) / 5);
    // `active` is the bridge getter read at each paint, so the symbol's colour follows the bridge
    // directly. The painting and click lambdas capture by value because they run after the
    // constructor's locals are gone.
    const auto inlineChip = [&](const QString &symbol, const QString &help, FormatAction::Type type,
                                bool (NotesEditorBridge::*active)() const) {
        auto *label = new PaintedLabel([chipWidth] { return QSizeF(chipWidth, 30); },
                                       [this, symbol, active](QPainter &painter, const QRectF &rect) {
                                           const bool on = m_bridge && (m_bridge.data()->*active)();
                                           const QColor ink = on ? themeBrandColor().color()
                                                                 : primaryTextColor().withOpacity(0.8).color();
                                           paintSymbol(painter, QRectF(rect.center() - QPointF(7, 7), QSizeF(14, 14)),
                                                       symbol, ink);
                                       });
        auto *chip = new ToolbarChip(label, themeBrandColor(), false, help, chips);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(chip, &QAbstractButton::clicked, this, [this, type] {
            if (m_bridge)
                m_bridge->perform(FormatAction::plain(type));
        });
        chipRow->addWidget(chip, 1);
        return chip;
    };
    m_bold = inlineChip(u"bold"_s, command_keys::tooltip(u"粗体"_s, command_keys::bold()), FormatAction::Type::bold, &NotesEditorBridge::bold);
    m_italic = inlineChip(u"italic"_s, command_keys::tooltip(u"斜体"_s, command_keys::italic()), FormatAction::Type::italic, &NotesEditorBridge::italic);
    m_strike = inlineChip(u"strikethrough"_s, command_keys::tooltip(u"删除线"_s, command_keys::strikethrough()), FormatAction::Type::strike,
                          &NotesEditorBridge::strike);
    chipRow->addWidget(new d::ChipDivider(chips), 0, Qt::AlignVCenter);
    const auto sizeChip = [&](bool larger) {
        auto *label = new PaintedLabel(
            [chipWidth] { return QSizeF(chipWidth, 30); },
            [this, larger](QPainter &painter, const QRectF &rect) {
                const qreal opacity = m_bridge && m_bridge->hasSelection() ? 0.8 : 0.35;
                const QColor ink = primaryTextColor().withOpacity(opacity).color();
                const QFont letter = appFont(larger ? 15 : 12.5, FontWeight::medium);
                const QFontMetricsF metrics(letter);
                const qreal letterWidth = metrics.horizontalAdvance(u"A"_s);
                // Centres letter and arrow as one group: with a letter 10 wide the group is 10 +
                // 0.5 + 5.5 = 16, so it starts 8 left of the middle.
                const qreal left = rect.center().x() - (letterWidth + 0.5 + 5.5) / 2;
                const qreal top = rect.center().y() - metrics.height() / 2;
                painter.setFont(letter);
                painter.setPen(ink);
                painter.drawText(QPointF(left, top + metrics.ascent()), u"A"_s);
                paintSymbol(painter, QRectF(left + letterWidth + 0.5, top + (larger ? 2 : 1) + 2, 5.5, 5.5),
                            larger ? u"arrowtriangle.up.fill"_s : u"arrowtriangle.down.fill"_s, ink);
            });
        auto *chip = new ToolbarChip(label, primaryTextColor(), true,
                                     appLocalized(larger ? u"增大字号（先选中文字）"_s : u"减小字号（先选中文字）"_s), chips);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(chip, &QAbstractButton::clicked, this, [this, larger] {
            if (m_bridge && m_bridge->hasSelection())
                m_bridge->perform(FormatAction::fontStep(larger ? 2 : -2));
        });
        chipRow->addWidget(chip, 1);
        return chip;
    };
    m_larger = sizeChip(true);
    m_smaller = sizeChip(false);
    column->addWidget(chips);

    // Paragraph kinds.
    auto *groups = new QHBoxLayout;
    groups->setSpacing(8);
    // The title is fixed when the button is made, while m_open and the current kind are read at
    // each paint, so toggling or a moved caret needs only a repaint.
    const auto groupButton = [&](Group group) {
        const QString title = appLocalized(group == Group::paragraph ? u"样式"_s : u"列表"_s);
        auto *label = new PaintedLabel(
            [] { return QSizeF((kWidth - 24 - 8) / 2, 34); },
            [this, group, title](QPainter &painter, const QRectF &rect) {
                const bool isOpen = m_open == group;
                painter.fillPath(continuousRoundedRect(rect, 12), isOpen ? themeBrandColor().withOpacity(0.12).color()
                                                                         : primaryTextColor().withOpacity(0.05).color());
                qreal x = rect.left() + 10;
                const qreal chevronLeft = rect.right() - 10 - 10;
                const std::optional<DocBlockKind> kind = currentKind(group);
                const QFont titleFont = appFont(13.5, FontWeight::medium);
                QString text = title;
                QColor ink = secondaryTextColor().color();
                if (kind) {
                    paintSymbol(painter, QRectF(x, rect.center().y() - 6, 12, 12), kind->symbolName(),
                                primaryTextColor().withOpacity(0.6).color());
                    x += 12 + 6;
                    text = kind->title();
                    ink = primaryTextColor().color();
                }
                painter.setFont(titleFont);
                painter.setPen(ink);
                // What is left between the text's start and 4 points before the chevron. The max
                // keeps a very narrow button from asking for text of negative width.
                const qreal room = std::max<qreal>(0, chevronLeft - 4 - x);
                painter.drawText(QRectF(x, rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                                 QFontMetricsF(titleFont).elidedText(text, Qt::ElideRight, room));
                painter.save();
                // The origin moves to the chevron's centre, so that the half turn flips it in
                // place.
                painter.translate(QPointF(chevronLeft + 5, rect.center().y()));
                if (isOpen)
                    painter.rotate(180);
                paintSymbol(painter, QRectF(-5, -5, 10, 10), u"chevron.down"_s, secondaryTextColor().color());
                painter.restore();
            });
        auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
        button->setContent(label);
        button->setToolTip(title);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QAbstractButton::clicked, this, [this, group] { toggleGroup(group); });
        groups->addWidget(button, 1);
        return button;
    };
    m_styleButton = groupButton(Group::paragraph);
    m_listButton = groupButton(Group::list);
    column->addLayout(groups);

    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(1);
    // Hidden explicitly, because rebuildList() tells by isHidden() whether the list was on show.
    m_list->hide();
    column->addWidget(m_list);
    // One animation serves both directions, and its end value tells them apart: 0 means that the
    // list is leaving. rebuildList() and listFaded() both rely on this.
    m_listFade = new SpringAnimation(this);
    m_listFade->setTimingCurve(easeOutCurve(), Milliseconds(kListFadeMilliseconds));
    connect(m_listFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setListOpacity(value.toReal()); });
    connect(m_listFade, &QAbstractAnimation::finished, this, &NotesFormatSheet::listFaded);

    for (const auto signal : {&NotesEditorBridge::boldChanged, &NotesEditorBridge::italicChanged,
                              &NotesEditorBridge::strikeChanged, &NotesEditorBridge::textStyleChanged,
                              &NotesEditorBridge::listKindChanged, &NotesEditorBridge::hasSelectionChanged})
        connect(&bridge, signal, this, &NotesFormatSheet::refresh);
    connect(&state, &ChatPanelState::formatSheetPinnedChanged, this, &NotesFormatSheet::refresh);
    refresh();
    fitHeight();
}

void NotesFormatSheet::fitHeight()
{
    // Always its ideal height, never stretched.
    m_listLayout->invalidate();
    // Refreshed from the inside out, or the outer layout could add up a remembered size hint of
    // the list. The height is then set at once, because contentResized() follows directly and its
    // listeners read the new size.
    m_list->updateGeometry();
    layout()->invalidate();
    setFixedHeight(layout()->sizeHint().height());
}

std::optional<DocBlockKind> NotesFormatSheet::currentKind(Group group) const
{
    if (!m_bridge)
        return std::nullopt;
    return group == Group::paragraph ? m_bridge->textStyle() : m_bridge->listKind();
}

bool NotesFormatSheet::showsGroupTitle(Group group) const
{
    return !currentKind(group);
}

void NotesFormatSheet::toggleGroup(Group group)
{
    if (m_open == group)
        m_open.reset();
    else
        m_open = group;
    rebuildList();
}

void NotesFormatSheet::pickKind(DocBlockKind kind)
{
    // m_open tells which kind of action the row stands for, so it must be read before it is reset
    // below.
    if (m_bridge && m_open == Group::paragraph) {
        m_bridge->perform(FormatAction::setTextStyle(kind));
    } else if (m_bridge && m_open == Group::list) {
        const std::optional<DocBlockKind> current = m_bridge->listKind();
        // Picking the kind already set clears it: bullet on a bullet item sends no kind, bullet on
        // a numbered one sends bullet. The paragraph styles above do not toggle this way.
        m_bridge->perform(FormatAction::setListKind(current == kind ? std::nullopt : std::optional(kind)));
    }
    m_open.reset();
    rebuildList();
}

QList<StyleRow *> NotesFormatSheet::kindRows() const
{
    return m_rows;
}

// Leaves `rows` empty and takes them out of the layout at once, so that fitHeight() does not count
// rows still waiting to be deleted.
void NotesFormatSheet::discardRows(QList<StyleRow *> &rows)
{
    // Later, not now: the rows go from within a row's own click.
    for (StyleRow *row : std::as_const(rows)) {
        m_listLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows.clear();
}

void NotesFormatSheet::setListOpacity(qreal opacity)
{
    // Remembered so that a fade that is turned round can start from here, and so that new rows can
    // be given the same look.
    m_listOpacity = opacity;
    // Each row draws through an effect of its own (its press bounce), and an effect inside another is not drawn, so
    // the rows fade one by one rather than the list as a whole.
    setPartsLook(m_list, opacity);
}

void NotesFormatSheet::fadeList(qreal to)
{
    // Starts from the opacity of the moment: a list closed when it has come to 0.6 fades from 0.6
    // to 0, without a jump.
    m_listFade->animate(m_listOpacity, to);
}

void NotesFormatSheet::listFaded()
{
    // A finished fade-in arrives here too and needs no tidying.
    if (m_listFade->endValue().toReal() != 0)
        return;
    // The closed list gives up its place only now that it can no longer be seen.
    discardRows(m_leavingRows);
    m_list->hide();
    m_list->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setListOpacity(1);
    fitHeight();
    Q_EMIT contentResized();
}

void NotesFormatSheet::rebuildList()
{
    const bool moves = !ReduceMotion::shared().isOn() && isVisible();
    // m_open already holds the new choice, so the running animation's end value is what shows that
    // the list was on its way out.
    const bool leaving = m_listFade->state() == QAbstractAnimation::Running && m_listFade->endValue().toReal() == 0;
    const bool wasShown = !m_list->isHidden() && !leaving;
    // Rows of an interrupted fade-out go now, or they would stand above the new ones in the list.
    discardRows(m_leavingRows);
    if (!m_open && moves && wasShown) {
        // The list fades out where it stands, keeping the sheet's height until it has gone.
        m_leavingRows = std::exchange(m_rows, {});
        // A press on a fading row would reach pickKind() with m_open already empty, so the list
        // takes no presses until it has gone.
        m_list->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        fadeList(0);
        refresh();
        return;
    }
    discardRows(m_rows);
    if (m_open) {
        const std::optional<DocBlockKind> current = currentKind(*m_open);
        for (const DocBlockKind kind : *m_open == Group::paragraph ? paragraphKinds() : listKinds()) {
            auto *row = new StyleRow(kind, current == kind, m_list);
            connect(row, &QAbstractButton::clicked, this, [this, kind] { pickKind(kind); });
            m_listLayout->addWidget(row);
            row->show(); // now, so the height below counts it
            m_rows.append(row);
        }
    }
    // An opening that interrupts a fade-out finds the list still closed to presses.
    m_list->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_list->setVisible(bool(m_open));
    // Opened from hidden, the list fades from 0 to 1; reopened when a fade-out has come down to
    // 0.4, it fades from 0.4 back to 1.
    if (m_open && moves && !wasShown) {
        // A list that was hidden comes in from clear; one on its way out comes back from where it stands.
        setListOpacity(leaving ? m_listOpacity : 0);
        fadeList(1);
    } else if (!moves) {
        // stop() sends no finished signal, so listFaded() does not run for the halted fade; rows
        // and height are settled here instead.
        m_listFade->stop();
        setListOpacity(1);
    } else {
        // Another group's rows take the list's opacity of the moment (it may still be fading in).
        setListOpacity(m_listOpacity);
    }
    refresh();
    fitHeight();
    // Sent after fitHeight(), as the root and the panel take the new size from the sheet when they
    // hear it.
    Q_EMIT contentResized();
}

// Takes everything afresh from the bridge and the state, whichever signal called it, so extra
// calls change nothing. Without a bridge the three format chips go off and the two size chips are
// disabled.
void NotesFormatSheet::refresh()
{
    const bool selection = m_bridge && m_bridge->hasSelection();
    m_bold->setActive(m_bridge && m_bridge->bold());
    m_italic->setActive(m_bridge && m_bridge->italic());
    m_strike->setActive(m_bridge && m_bridge->strike());
    m_larger->setEnabled(selection);
    m_smaller->setEnabled(selection);
    const bool pinned = m_state.formatSheetPinned();
    m_pin->setToolTip(pinned ? bilingualText(u"不再保持在最上面"_s, u"Stop keeping on top"_s)
                             : bilingualText(u"保持在最上面（点别处、打字时都不收起）"_s,
                                             u"Keep on top (stays open while you click elsewhere or type)"_s));
    m_pin->setAccessibleName(bilingualText(u"保持在最上面"_s, u"Keep on top"_s));
    m_pin->setAccessibleDescription(pinned ? bilingualText(u"开"_s, u"On"_s) : bilingualText(u"关"_s, u"Off"_s));
    // The labels read their state as they paint, so they must be asked to repaint when it changes.
    // The search is recursive and also reaches labels inside buttons and rows.
    for (QWidget *widget : findChildren<QWidget *>())
        widget->update();
    update();
}

void NotesFormatSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in, so the one-point outline lies wholly inside the widget rather than being
    // cut along its edges.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(card, kCornerRadius);
    painter.fillPath(shape, themeSurfaceColor().color());
    const bool dark = Appearance::currentColorScheme() == ColorScheme::dark;
    painter.setPen(QPen(dark ? QColor(255, 255, 255, int(0.07 * 255)) : QColor(0, 0, 0, int(0.05 * 255)), 1));
    painter.drawPath(shape);
}

// The ref must be built before the anchor, whose constructor writes itself into it. Members are
// built in the order of their declaration, not of this list.
FormatSheetSlot::FormatSheetSlot(NotesEditorBridge &bridge, ChatPanelState &state, QWidget *parent)
    : QWidget(parent)
    , m_bridge(&bridge)
    , m_state(state)
    , m_anchorRef(std::make_unique<FormatPanelAnchorRef>())
    , m_anchor(new FormatPanelAnchor(*m_anchorRef, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Reports changes only; a flag that is already set is picked up by showEvent().
    connect(&state, &ChatPanelState::formatSheetOpenChanged, this, &FormatSheetSlot::openChanged);
}

FormatSheetSlot::~FormatSheetSlot()
{
    // The panel belongs to the window, so it would stay up after the slot is gone.
    hidePanel();
}

void FormatSheetSlot::openChanged()
{
    if (m_state.formatSheetOpen())
        presentPanel();
    else
        hidePanel();
}

void FormatSheetSlot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_state.formatSheetOpen())
        presentPanel();
}

void FormatSheetSlot::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and is
    // left to the panel's own watch on the window. An explicit hide takes the panel down here but
    // keeps the open flag, so showEvent() can bring it back.
    if (!event->spontaneous())
        hidePanel();
}

void FormatSheetSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_anchor->setGeometry(rect());
}

void FormatSheetSlot::presentPanel()
{
    if (m_bridge)
        m_bridge->perform(FormatAction::plain(FormatAction::Type::dismiss));
    // One turn later, so the page has laid out.
    QTimer::singleShot(0, this, [this] {
        // In that turn the sheet may have been closed, the bridge destroyed or the slot hidden. A
        // destroyed slot needs no check, since the timer is bound to it.
        if (!m_state.formatSheetOpen() || !m_bridge || !isVisible())
            return;
        QWidget *anchor = m_anchorRef->view;
        QWidget *top = anchor ? anchor->window() : nullptr;
        if (!top || top == anchor || !top->isVisible())
            return;
        const QPointF topRight = anchor->mapTo(top, QPointF(anchor->width(), 0));
        // A panel that is already up stays as it is, so being called from both showEvent() and
        // openChanged() does no harm.
        NotesFormatPanel::of(top).show(*m_bridge, m_state, m_maxHeight, topRight);
        if (!m_watching) {
            qApp->installEventFilter(this);
            m_watching = true;
        }
    });
}

void FormatSheetSlot::hidePanel()
{
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    // Searches for the panel instead of calling NotesFormatPanel::of(), which would make one
    // merely to hide it.
    if (QWidget *top = m_anchor ? m_anchor->window() : nullptr; top && top != m_anchor)
        if (auto *panel = top->findChild<NotesFormatPanel *>(QString(), Qt::FindDirectChildrenOnly))
            panel->hide();
}

bool FormatSheetSlot::eventFilter(QObject *watched, QEvent *event)
{
    // Watches every press while the panel shows, once per press: where the window system hands it to a window,
    // before it goes on (always) to the widget it was aimed at.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            // The filter receives the native window, so its widget is found by comparing handles.
            // A top-level widget without a native window has a null handle and never matches.
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *top : windows)
                if (static_cast<QObject *>(top->windowHandle()) == watched)
                    closeOnOutsideClick(top, mouse->position());
        }
    }
    // The press is not swallowed: it may close the card and still acts on what it was aimed at.
    return QWidget::eventFilter(watched, event);
}

// A press leaves the sheet open when the sheet is pinned, or when it falls on the card, on an
// arrow overlay or in the top band. The panel is looked up in the window that was pressed, so a
// press in another top-level window that has no panel counts as outside the card.
void FormatSheetSlot::closeOnOutsideClick(QWidget *window, const QPointF &inWindow)
{
    if (!m_state.formatSheetOpen() || m_state.formatSheetPinned())
        return;
    if (auto *panel = window->findChild<NotesFormatPanel *>(QString(), Qt::FindDirectChildrenOnly);
        panel && panel->contains(window->mapToGlobal(inWindow)))
        return;
    if (ArrowOverlayHostingView::hitsOverlay(window, inWindow))
        return;
    if (inWindow.y() < kTopBand)
        return;
    // Setting the flag leads through openChanged() to hidePanel(), which removes the application
    // filter while this call is still inside it. Nothing added after this line may count on the
    // panel being up.
    m_state.setFormatSheetOpen(false);
}

} // namespace pelko
