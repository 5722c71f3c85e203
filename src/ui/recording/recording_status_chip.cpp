/*
 * Draws a capsule with a phase glyph and a clock, and keeps its width fitted to the time shown.
 * setPhase and setSeconds store a value and call refresh, which updates the dot, the tool tip, the
 * accessible name and the width before asking for a repaint. The pulsing dot is a child widget
 * that shows itself, while the other glyphs are painted in paintEvent. Both sides ask
 * recording_status::chipGlyph, so the dot and a painted symbol do not appear together.
 */
#include "ui/recording/recording_status_chip.h"

#include "core/date_formatters.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/pulsing_dot.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/recording/recording_status_rules.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pelko {

RecordingStatusChip::RecordingStatusChip(QWidget *parent) : QWidget(parent), m_dot(new PulsingDot(dangerColor(), this))
{
    setFixedHeight(int(kHeight));
    repaintOnColorChange(this);
    // Needed here because setPhase returns early for the initial idle phase, which would leave the
    // chip without its width and accessible name.
    refresh();
}

void RecordingStatusChip::setPhase(RecordingController::Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    refresh();
}

void RecordingStatusChip::setSeconds(double seconds)
{
    // Compares the text shown and not the number, so a change too small to move the clock costs no
    // new layout. The seconds are stored either way.
    const QString before = clock();
    m_seconds = seconds;
    if (clock() != before)
        refresh();
}

QString RecordingStatusChip::clock() const
{
    return clockText(m_seconds);
}

QColor RecordingStatusChip::glyphColor() const
{
    using Tint = recording_status::ChipGlyph::Tint;
    QColor color;
    switch (recording_status::chipGlyph(m_phase).tint) {
    case Tint::recordingRed: color = dangerColor().color(); break;
    case Tint::orange: color = systemOrangeColor().color(); break;
    case Tint::brand: color = themeBrandColor().color(); break;
    case Tint::grey: color = QColor::fromRgbF(0.55f, 0.55f, 0.55f); break;
    }
    // Scales the colour's own alpha instead of replacing it: an alpha of 0.5 becomes 0.4.
    color.setAlphaF(color.alphaF() * 0.8f);
    return color;
}

QFont RecordingStatusChip::timeFont() const
{
    return appFont(14, FontWeight::medium);
}

void RecordingStatusChip::refresh()
{
    const recording_status::ChipGlyph glyph = recording_status::chipGlyph(m_phase);
    m_dot->setVisible(glyph.kind == recording_status::ChipGlyph::Kind::pulsingDot);
    setToolTip(glyph.help);
    setAccessibleName(recording_status::chipAccessibleLabel(m_phase, clock()));
    // sizeHint measures the current clock, so the phase and seconds must be stored before refresh
    // runs.
    setFixedWidth(sizeHint().width());
    updateGeometry();
    update();
}

QSize RecordingStatusChip::sizeHint() const
{
    // Digits are measured at their widest so the chip does not twitch as the seconds change.
    const QFontMetricsF metrics(timeFont());
    qreal text = 0;
    for (const QChar c : clock())
        text += c.isDigit() ? metrics.horizontalAdvance(QStringLiteral("0")) : metrics.horizontalAdvance(c);
    // The fixed parts add up to 10 + 8 + 7 + 12 = 37. Text measuring 34.2 gives 71.2, rounded up
    // to 72 so that the last character is not cut.
    return QSize(int(std::ceil(kLeadingPadding + kGlyphWidth + kSpacing + text + kTrailingPadding)), int(kHeight));
}

void RecordingStatusChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize dot = m_dot->sizeHint();
    // Centres the dot in the glyph's slot by its own size hint. A dot 14 wide in the slot of 8
    // starts 3 to the left of it, at 7, so it may reach into the padding.
    m_dot->setGeometry(int(kLeadingPadding + (kGlyphWidth - dot.width()) / 2), (height() - dot.height()) / 2,
                       dot.width(), dot.height());
}

void RecordingStatusChip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tool tip and the accessible name hold translated text and must be built again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

void RecordingStatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = primaryTextColor().color();
    fill.setAlphaF(0.05f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF bounds = rect();
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);

    const recording_status::ChipGlyph glyph = recording_status::chipGlyph(m_phase);
    if (glyph.kind == recording_status::ChipGlyph::Kind::symbol) {
        // Centres the symbol vertically: at a height of 28, a size of 8 starts at 10 and a size of
        // 6 at 11.
        const QRectF box(kLeadingPadding, (height() - glyph.size) / 2, kGlyphWidth, glyph.size);
        paintSymbol(painter, box, glyph.symbol, glyphColor());
    }
    QColor text = primaryTextColor().color();
    text.setAlphaF(0.7f);
    painter.setPen(text);
    painter.setFont(timeFont());
    // Starts at 25, the same sum sizeHint uses. If the two drift apart, the text is clipped or the
    // right padding grows.
    const QRectF textRect(kLeadingPadding + kGlyphWidth + kSpacing, 0, width(), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, clock());
}

} // namespace pelko
