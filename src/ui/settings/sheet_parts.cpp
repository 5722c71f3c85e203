/*
 * Draws and lays out the building blocks of the settings sheets. Colours handed in are kept as
 * callables and called inside paintEvent, and the painting widgets register with
 * repaintOnColorChange when built, so a theme change needs a repaint and no stored colour to
 * update. A page can stack a header over a scroll area, which leaves its own background unfilled
 * so that the page's shows through. Row buttons paint nothing: their children give them their
 * look, and their name when the caller sets none. Escape on the page and the header's close button
 * receive their actions separately, so a sheet must supply both.
 */
#include "ui/settings/sheet_parts.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

QString sheetCloseLabel()
{
    return bilingualText(u"关闭"_s, u"Close"_s);
}

SheetText::SheetText(TextStyle style, ColorSource color, QWidget *parent)
    : AccountText(QString(), style, std::move(color), parent)
{
}

// Works before or after the text is set, because the plain text is kept and rendered again. Zero
// or less goes back to plain rendering.
void SheetText::setLineSpacing(qreal points)
{
    m_lineSpacing = points;
    render();
}

void SheetText::setSelectable(bool selectable)
{
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    // Selecting a text is no reason to take the keyboard from Escape.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
}

// Text has to come in here and not through setText: render() rebuilds the label from m_plain, so a
// text set directly would be lost at the next change of line spacing.
void SheetText::setPlainText(const QString &text)
{
    m_plain = text;
    render();
}

// Sets the label's format along with its text. With spacing 0 the plain format shows angle
// brackets and ampersands as typed; with spacing 4 the text becomes one rich text paragraph whose
// lines stand 4 px further apart.
void SheetText::render()
{
    if (m_lineSpacing <= 0) {
        setTextFormat(Qt::PlainText);
        setText(m_plain);
        return;
    }
    // Rich text only for the line distance; the words stay exactly as written.
    QString html = m_plain.toHtmlEscaped();
    // Escaping has to come first, or it would turn the line breaks inserted here into visible
    // text. Without them rich text would show a newline as a space.
    html.replace(u'\n', u"<br>"_s);
    setTextFormat(Qt::RichText);
    // One arg call fills both places in a single pass, so a "%1" in the text itself stays as
    // written.
    setText(u"<p style=\"margin:0; line-height:%1px; -qt-line-height-type:line-distance;\">%2</p>"_s.arg(
        QString::number(m_lineSpacing), html));
}

SheetPage::SheetPage(std::function<void()> onClose, ColorSource background, QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_background(std::move(background))
{
    repaintOnColorChange(this);
}

// To be called once per page, since Qt refuses a second layout on a widget that has one. The
// stretch of 1 gives the scroll area the height the header leaves.
void SheetPage::stackHeaderAndScroll(QWidget *header, QScrollArea *scroll)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);
}

void SheetPage::keyPressEvent(QKeyEvent *event)
{
    // Accepting and returning keep Escape here; the base handler would ignore it and Qt would
    // offer it to the parent, where a QDialog rejects itself. The action runs last, with no member
    // used after it.
    if (event->key() == Qt::Key_Escape && m_onClose) {
        event->accept();
        m_onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SheetPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_background().color());
}

SheetPanel::SheetPanel(qreal cornerRadius, ColorSource fill, QWidget *parent)
    : QWidget(parent)
    , m_radius(cornerRadius)
    , m_fill(std::move(fill))
{
    repaintOnColorChange(this);
}

void SheetPanel::setOutline(ColorSource color, qreal width)
{
    m_outline = std::move(color);
    m_outlineWidth = width;
    update();
}

void SheetPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(continuousRoundedRect(bounds, m_radius), m_fill().color());
    // m_outline stays empty until setOutline is called, so it is tested before it is called for a
    // colour.
    if (m_outline && m_outlineWidth > 0) {
        // A pen draws half its width on each side of the path, so the path moves in by that half.
        // With width 2 and radius 12 the path lies 1 inside with radius 11, and the line covers
        // exactly the outermost 2 points.
        const qreal inset = m_outlineWidth / 2;
        painter.setPen(QPen(m_outline().color(), m_outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), m_radius - inset));
    }
}

SheetRowButton::SheetRowButton(bool bounces, QWidget *parent)
    : QAbstractButton(parent)
{
    // A row opens something (a page, an answer, a sheet): Tab reaches it and Space opens it, as a click does.
    setFocusPolicy(Qt::StrongFocus);
    // QAbstractButton starts with a fixed size policy; Preferred lets the row stretch to the width
    // of its column.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Children take their text role from the background role, which for a button is the button's: the texts
    // inside bring their own colours in the ordinary text role.
    setBackgroundRole(QPalette::Window);
    if (bounces) {
        m_bounce = new PressBounce(this, 0.96, 1.03);
        connect(this, &QAbstractButton::pressed, m_bounce, [this] { m_bounce->setPressed(true); });
        connect(this, &QAbstractButton::released, m_bounce, [this] { m_bounce->setPressed(false); });
    }
}

QSize SheetRowButton::sizeHint() const
{
    return layout() ? layout()->totalSizeHint() : QAbstractButton::sizeHint();
}

QSize SheetRowButton::minimumSizeHint() const
{
    return layout() ? layout()->totalMinimumSize() : QAbstractButton::minimumSizeHint();
}

// The base class handles the event first and its result is returned unchanged, so refreshing the
// name never claims an event.
bool SheetRowButton::event(QEvent *event)
{
    const bool handled = QAbstractButton::event(event);
    // A text inside that changes asks this row to lay out again; the row is shown before anyone reads its name.
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
    case QEvent::Polish:
        refreshDerivedName();
        break;
    default:
        break;
    }
    return handled;
}

// Example: the texts give "Version", which is stored in both places. If the caller then sets "App
// version", the two differ and the row leaves the name alone from then on.
void SheetRowButton::refreshDerivedName()
{
    // A name given by the caller stays; only one this row made itself is made again.
    if (!accessibleName().isEmpty() && accessibleName() != m_derivedName)
        return;
    // A button with a text of its own derives no name, which leaves that text to be announced.
    QString name = text().isEmpty() ? shownLabelText(this) : QString();
    if (name == m_derivedName)
        return;
    m_derivedName = name;
    setAccessibleName(name);
}

// QAbstractButton declares this pure virtual, so it must exist even though the children do all the
// drawing.
void SheetRowButton::paintEvent(QPaintEvent *)
{
}

SheetDivider::SheetDivider(int inset, QWidget *parent)
    : QWidget(parent)
    , m_inset(inset)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnColorChange(this);
}

// The inset shortens the left end only: 16 in a width of 300 fills x from 16 to the right edge.
void SheetDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(m_inset, 0, width() - m_inset, 1), hairlineColor().color());
}

SheetSymbol::SheetSymbol(const QString &name, qreal size, ColorSource color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
    , m_color(std::move(color))
{
    // Rounded up with one point to spare on each side: a size of 12.5 gives a square of 15.
    const int side = int(std::ceil(size)) + 2;
    setFixedSize(side, side);
    // Clicks pass through to the widget behind, so a symbol inside a row button still counts as
    // the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnColorChange(this);
}

void SheetSymbol::setTurn(qreal turn)
{
    m_turn = turn;
    update();
}

void SheetSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre and the symbol is drawn around it, so it turns in place: a
    // turn of 0.5 is 90 degrees, 1 is upside down.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(180 * m_turn);
    paintSymbol(painter, QRectF(-m_size / 2, -m_size / 2, m_size, m_size), m_name, m_color().color());
}

SheetScrollArea::SheetScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

// The content must have its layout before it comes here, as the constraint can only be lifted from
// a layout that exists.
void SheetScrollArea::setContent(QWidget *content)
{
    // Wrapping text measured at the narrowest width would make a minimum height far beyond the real one; the
    // height that counts is the one for the area's width.
    if (content->layout())
        content->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // One and not zero: Qt takes a zero minimum as unset and would fall back to the content's
    // minimum size hint.
    content->setMinimumSize(1, 1);
    setWidget(content);
    // Must follow setWidget, which switches the content's background filling on.
    content->setAutoFillBackground(false);
}

SheetHeader::SheetHeader(const QString &title, TextStyle style, bool centred, const QMargins &margins,
                         std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_title(new TextLabel(title, this))
{
    m_title->setObjectName(u"sheetTitle"_s);
    new AppFontModifier(m_title, style.size, style.weight);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    // The middle column takes the free width. A centred title spans all three columns, so the
    // close button sharing the last one does not push it off centre.
    layout->setColumnStretch(1, 1);
    if (centred)
        layout->addWidget(m_title, 0, 0, 1, 3, Qt::AlignCenter);
    else
        layout->addWidget(m_title, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Without a close action no button is made and closeButton() returns null.
    if (onClose) {
        m_close = new SheetIconButton(u"xmark"_s, sheetCloseLabel(), std::move(onClose), this);
        layout->addWidget(m_close, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace pelko
