/*
 * Draws and runs a notice's buttons. The style holds its own copy of the notice and works out its
 * colours whenever they are asked for, so a repaint is enough to follow a new look. A stacked
 * button fits its label to its width on each resize, while a compact one keeps its text as it is.
 * A click and the Return key end in the same run(), since handleKey() clicks the first button. The
 * stack hands each button a copy of its close action and uses its own for Escape.
 */
#include "ui/notices/app_popup_buttons.h"

#include "notices/notice_api.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/app_popup_colors.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace pelko {

namespace app_popup_buttons_detail {

// A capsule over the whole label, semibold: 16 points and 46 high, or 13 points and 32 high in the banner.
class PopupButtonStyle final : public PlainBounceStyle
{
public:
    // The notice is stored by value because text() and fill() consult it at every paint, long
    // after the constructor's argument has gone.
    PopupButtonStyle(AppPopupNotice notice, bool primary, bool compact)
        : m_notice(std::move(notice)), m_primary(primary), m_compact(compact)
    {
    }

    std::optional<TextStyle> textStyle() const override
    {
        return TextStyle{m_compact ? 13.0 : 16.0, FontWeight::semibold};
    }
    qreal horizontalPadding() const override { return m_compact ? 14 : 12; }
    std::optional<qreal> height() const override { return m_compact ? 32 : 46; }
    std::optional<QColor> foreground(const ButtonState &) const override { return text(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(rect), fill());
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }

    QColor text() const
    {
        return m_primary ? popupTextOnAccent(m_notice, Appearance::currentColorScheme() == ColorScheme::dark)
                         : primaryTextColor().color();
    }
    QColor fill() const
    {
        if (m_primary)
            return popupAccentColor(m_notice).color();
        QColor faint = primaryTextColor().color();
        // Takes 8 % of the alpha the text colour already has: an opaque colour ends at 0.08, one
        // at 0.5 ends at 0.04.
        faint.setAlphaF(float(faint.alphaF() * 0.08));
        return faint;
    }

private:
    AppPopupNotice m_notice;
    bool m_primary;
    bool m_compact;
};

} // namespace app_popup_buttons_detail

// The base class is initialised before the members, so item.primary is read before item is moved
// into m_item.
AppPopupButton::AppPopupButton(const AppPopupNotice &notice, AppPopupNotice::ButtonItem item, bool compact,
                               std::function<void()> onClose, QWidget *parent)
    : StyledButton(std::make_unique<app_popup_buttons_detail::PopupButtonStyle>(notice, item.primary, compact), {},
                   parent),
      m_item(std::move(item)), m_compact(compact), m_onClose(std::move(onClose))
{
    setText(m_item.text);
    // The accessible name keeps the full text even when fitLabel() puts a cut one on the button.
    setAccessibleName(m_item.text);
    if (!m_compact) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A long label must not force the column wider; the button accepts the width it gets and
        // fitLabel() adapts the text to it.
        setMinimumWidth(1);
    }
    connect(this, &QAbstractButton::clicked, this, &AppPopupButton::run);
    repaintOnColorChange(this);
}

QColor AppPopupButton::textColor() const
{
    // The cast holds because the constructor gives the button a PopupButtonStyle.
    return static_cast<const app_popup_buttons_detail::PopupButtonStyle &>(buttonStyle()).text();
}

QColor AppPopupButton::fillColor() const
{
    return static_cast<const app_popup_buttons_detail::PopupButtonStyle &>(buttonStyle()).fill();
}

void AppPopupButton::resizeEvent(QResizeEvent *event)
{
    StyledButton::resizeEvent(event);
    if (!m_compact)
        fitLabel();
}

// Works from the full text in m_item and not from text(), which may already be cut, so a button
// that grows gets its words back. With 100 points of room, a label 120 wide is scaled to about
// 0.83; one 200 wide stops at 0.75, still needs about 150 and is elided.
void AppPopupButton::fitLabel()
{
    const qreal room = std::max<qreal>(1, width() - 2 * buttonStyle().horizontalPadding());
    const QFont natural = naturalLabelFont();
    const qreal full = QFontMetricsF(natural).horizontalAdvance(m_item.text);
    const qreal scale = std::clamp(room / std::max<qreal>(1, full), kMinimumScale, 1.0);
    setLabelScale(scale);
    // What still does not fit at the smallest size is cut.
    const QString shown = QFontMetricsF(labelFont()).elidedText(m_item.text, Qt::ElideRight, room);
    if (shown != text())
        setText(shown);
}

void AppPopupButton::run()
{
    // Closing may take this button away with its popup: the link is read first.
    const std::optional<QUrl> link = m_item.url;
    if (m_onClose)
        m_onClose();
    if (link)
        openPopupLink(*link);
}

AppPopupButtons::AppPopupButtons(const AppPopupNotice &notice, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_dismissible(notice.dismissible)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const AppPopupNotice::ButtonItem &item : notice.orderedButtons()) {
        // The member is passed on, as the constructor's parameter has been moved from by now. The
        // layout makes the button a child of this widget.
        auto *button = new AppPopupButton(notice, item, false, m_onClose);
        // A click on a button must not take the keyboard focus from the form that handles Return
        // and Escape.
        button->setFocusPolicy(Qt::NoFocus);
        column->addWidget(button);
        m_buttons << button;
    }
}

bool AppPopupButtons::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An empty list gives null here, and the key is then reported as not taken so that it can
        // travel on.
        if (AppPopupButton *first = defaultButton()) {
            first->click();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Not dismissible: Escape does nothing, and nothing below it hears it either.
        if (m_dismissible && m_onClose)
            m_onClose();
        return true;
    default:
        return false;
    }
}

} // namespace pelko
