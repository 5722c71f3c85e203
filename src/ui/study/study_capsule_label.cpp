#include "ui/study/study_capsule_label.h"

#include <QEvent>
#include <QPainter>

namespace pelko {

StudyCapsuleLabel::StudyCapsuleLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &colour,
                                     int padding, int height, QWidget *parent)
    : QLabel(parent), m_colour(colour)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(appFont(size, weight));
    setFixedHeight(height);
    setContentsMargins(padding, 0, padding, 0);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_colour.color());
    setPalette(palette);
}

void StudyCapsuleLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The colour follows the look.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        const QColor wanted = m_colour.color();
        if (palette().color(QPalette::WindowText) != wanted) {
            QPalette palette = this->palette();
            palette.setColor(QPalette::WindowText, wanted);
            setPalette(palette);
        }
    }
}

void StudyCapsuleLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour.withOpacity(0.12).color());
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    QLabel::paintEvent(event);
}

} // namespace pelko
