/*
 * Paints the capsule buttons of a failed answer's card and runs their action on a click. The
 * button hands its prominence to the style, which reads the theme colours anew on each paint or
 * colour request. The title is kept as a key and looked up again in the retranslation callback.
 */
#include "ui/chat/error_capsule_button.h"

#include "core/bilingual_text.h"
#include "ui/chat/chat_language.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<QColor> ErrorCapsuleStyle::foreground(const ButtonState &) const
{
    if (m_prominent)
        return themeBrandColor().color();
    // Multiplies the theme colour's own alpha instead of replacing it: 1.0 becomes 0.8, and 0.5
    // would become 0.4.
    QColor color = primaryTextColor().color();
    color.setAlphaF(color.alphaF() * 0.8f);
    return color;
}

QColor ErrorCapsuleStyle::fill(bool hovering) const
{
    if (m_prominent)
        return themeBrandColor().withOpacity(hovering ? 0.18 : 0.12).color();
    if (hovering)
        return dynamicColor(ThemeStore::shared().current().tinted(0xE3E5E9, 0x37383E)).color();
    return themePanelHoverFill().color();
}

void ErrorCapsuleStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    painter.fillPath(capsulePath(rect), fill(state.hovered));
}

QPainterPath ErrorCapsuleStyle::contentShape(const QRectF &rect) const
{
    // The same path as the painted capsule, so the shape and the picture stay in step.
    return capsulePath(rect);
}

ErrorCapsuleButton::ErrorCapsuleButton(const QString &title, const QString &symbol, bool prominent,
                                       std::function<void()> action, QWidget *parent)
    : StyledButton(std::make_unique<ErrorCapsuleStyle>(prominent), QString(), parent)
    , m_title(title)
    , m_prominent(prominent)
{
    setObjectName(u"ErrorCapsuleButton"_s);
    setSymbolName(symbol);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    retranslateOn(this, [this] {
        setText(appLocalized(m_title));
        // The fixed size policy holds the button at its size hint, which a new title changes.
        updateGeometry();
    });
}

} // namespace pelko
