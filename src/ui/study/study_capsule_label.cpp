/*
 * Draws plain text centred on a capsule, painting the capsule first and then letting QLabel draw
 * the text over it in the full colour.
 */
#include "ui/study/study_capsule_label.h"

#include "ui/kit/appearance.h"

#include <QPainter>
#include <QPalette>

namespace pelko {

StudyCapsuleLabel::StudyCapsuleLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &colour,
                                     int padding, int height, QWidget *parent)
    : QLabel(parent), m_colour(colour)
{
    // Plain text is set before the text arrives, so markup in it is never interpreted.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFixedHeight(height);
    setContentsMargins(padding, 0, padding, 0);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto tint = [this, size, weight] {
        setFont(appFont(size, weight));
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, m_colour.color());
        setPalette(palette);
    };
    tint();
    // The text follows the look; the capsule is painted from the colour each time.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, tint);
}

void StudyCapsuleLabel::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end, by leaving the block, before QLabel opens its own on the same
        // widget; Qt allows one active painter per device.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour.withOpacity(0.12).color());
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    QLabel::paintEvent(event);
}

} // namespace pelko
